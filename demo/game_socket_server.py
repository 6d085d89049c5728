#!/usr/bin/env python3
"""The demo game server: a tiny TCP service on loopback for the Flash game.

It speaks what Flash's XMLSocket speaks: messages of UTF-8 text, each ended
by a NUL byte.

- On connecting, the client gets  <hello server="kestrune"/>  NUL.
- Every message X the client sends is answered with  echo:X  NUL.
- A message of more than 64 KiB without its NUL ends the connection.

The connection stays open until the client closes it. Standard library only;
the port matches the client's default build (KESTRUNE_GAME_SOCKETS).
"""
import socketserver
import sys
import threading

HOST = "127.0.0.1"
PORT = 8634
GREETING = b'<hello server="kestrune"/>\0'
MAX_MESSAGE = 64 * 1024


class Handler(socketserver.BaseRequestHandler):
    quiet = False

    def handle(self):
        self.request.sendall(GREETING)
        pending = b""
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
