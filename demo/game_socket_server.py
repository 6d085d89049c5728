#!/usr/bin/env python3
"""The demo game server: a tiny TCP service on loopback for the Flash game.

It speaks what Flash's XMLSocket speaks: messages of UTF-8 text, each ended
by a NUL byte.

- A connection whose first message is Flash Player's  <policy-file-request/>
  NUL  gets the socket policy (POLICY: movies of the demo's game host may
  open sockets to the demo's game server ports) and is closed, as a game
  server serving its own policy does.
- On connecting, the client gets  <hello server="kestrune"/>  NUL (once it has
  sent nothing for a moment: a policy request comes at once).
- Every message X the client sends is answered with  echo:X  NUL.
- A message of more than 64 KiB without its NUL ends the connection.

The connection stays open until the client closes it. Standard library only;
the port matches the client's default build (KESTRUNE_GAME_SOCKETS).
"""
import socket
import socketserver
import sys
import threading

HOST = "127.0.0.1"
PORT = 8634
GREETING = b'<hello server="kestrune"/>\0'
MAX_MESSAGE = 64 * 1024
POLICY_REQUEST = b"<policy-file-request/>\0"
POLICY = (b'<?xml version="1.0"?>\n<cross-domain-policy>\n'
          b'  <allow-access-from domain="127.0.0.1" to-ports="8634-8639"/>\n</cross-domain-policy>\0')
POLICY_WAIT = 0.2  # seconds a policy request may take to arrive


class Handler(socketserver.BaseRequestHandler):
    quiet = False

    def handle(self):
        pending = b""
        self.request.settimeout(POLICY_WAIT)
        try:
            while POLICY_REQUEST.startswith(pending) and len(pending) < len(POLICY_REQUEST):
                data = self.request.recv(len(POLICY_REQUEST) - len(pending))
                if not data:
                    return
                pending += data
        except socket.timeout:
            pass
        self.request.settimeout(None)
        if pending == POLICY_REQUEST:
            self.request.sendall(POLICY)
            return
        self.request.sendall(GREETING)
        while True:
            data = self.request.recv(4096)
            if not data:
                return
            *messages, pending = (pending + data).split(b"\0")
            for message in messages:
                if not self.quiet:
                    sys.stderr.write("demo game socket: %r\n" % message.decode("utf-8", "replace"))
                self.request.sendall(b"echo:" + message + b"\0")
            if len(pending) > MAX_MESSAGE:
                return


class Server(socketserver.ThreadingMixIn, socketserver.TCPServer):
    daemon_threads = True
    allow_reuse_address = True


def serve(port=PORT, quiet=False):
    """Starts the server on a daemon thread and returns it."""
    Handler.quiet = quiet
    server = Server((HOST, port), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


if __name__ == "__main__":
    serve()
    print("demo game socket server on %s:%d" % (HOST, PORT), flush=True)
    threading.Event().wait()
