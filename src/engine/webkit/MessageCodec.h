#pragma once

#include <glib.h>

#include <cstdint>
#include <string>

#include "engine/CefProcessMessage.h"

namespace engine {

// The frame a message is sent by or to.
struct FrameRef {
  int64_t id = -1;
  bool is_main = false;
  std::string url;
};

// Process messages travel as WebKit user messages: the message name is the
// user message's name, the parameters one byte array ("ay") packing the
// frame the message is sent by or to (identifier, is main, URL) and the
// argument list, a tag per value and then its payload in host order (both
// ends are the same build on the same machine). Flat bytes cost far less to
// make and read than nested variants.
GVariant* EncodeMessage(const FrameRef& frame, const CefProcessMessage& message);
// Null when |parameters| is not of the form above (a malformed argument list
// included).
CefRefPtr<CefProcessMessage> DecodeMessage(const char* name, GVariant* parameters, FrameRef* frame);

// Names of the engine's own messages between its two halves; never delivered
// to the application. The prefix cannot clash with the application's names
// in practice.
inline constexpr char kEnginePrefix[] = "kestrune-engine:";
// Render → browser, once per page of a web process, answered through
// WebKit's reply with a boolean: whether the browser's client wants the
// page's console messages. Not encoded: no parameters.
inline constexpr char kPageCreated[] = "kestrune-engine:page-created";
// Render → browser: a frame has a new document (args: none).
inline constexpr char kFrameCommitted[] = "kestrune-engine:frame-committed";
// Render → browser: WebKit destroyed a sub-frame (args: none).
inline constexpr char kFrameRemoved[] = "kestrune-engine:frame-removed";
// Render → browser: a sub-frame finished loading (args: HTTP status).
inline constexpr char kFrameLoaded[] = "kestrune-engine:frame-loaded";
// Render → browser: console message (args: level, message, source, line).
inline constexpr char kConsoleMessage[] = "kestrune-engine:console";
// Browser → render: load a URL in a sub-frame (args: URL).
inline constexpr char kLoadUrl[] = "kestrune-engine:load-url";
// Render → browser: a page of this web process exists (args: process id).
inline constexpr char kPageProcess[] = "kestrune-engine:page-process";
// Browser → render, answered at once from the web process's main thread; no
// parameters and not a process message. WebKit keeps the order of what it
// sends a page, so the answer also says that what went before has arrived.
inline constexpr char kProcessPing[] = "kestrune-engine:ping";
// Render half to the web context: one line of a sandboxed web process's log
// (a string), for the browser process to write to the engine log.
inline constexpr char kLogLine[] = "kestrune-engine:log-line";

bool IsEngineMessage(const char* name);

}  // namespace engine
