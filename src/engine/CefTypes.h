#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/CefRefPtr.h"
#include "engine/CefString.h"

// Plain records and enumerations of the engine interface.

// The host window handle of a browser view. On this engine it is a GtkWidget*
// container (a GtkFixed, a GtkOverlay or any other GtkContainer) into which the
// browser's view is put; the browser's own window handle is its view widget.
using CefWindowHandle = void*;
// A cursor handle (a GdkCursor* on this engine, owned by the engine).
using CefCursorHandle = void*;

enum cef_thread_id_t {
  TID_UI,        // The browser process's UI thread: the GTK main thread.
  TID_FILE,      // Not available on this engine: posts fail.
  TID_IO,        // Not available on this engine: posts fail.
  TID_RENDERER,  // The render process's main thread (where the extension runs).
};
using CefThreadId = cef_thread_id_t;

enum cef_process_id_t {
  PID_BROWSER,
  PID_RENDERER,
};
using CefProcessId = cef_process_id_t;

enum cef_value_type_t {
  VTYPE_INVALID = 0,
  VTYPE_NULL,
  VTYPE_BOOL,
  VTYPE_INT,
  VTYPE_DOUBLE,
  VTYPE_STRING,
};

enum cef_termination_status_t {
  TS_ABNORMAL_TERMINATION,
  TS_PROCESS_WAS_KILLED,
  TS_PROCESS_CRASHED,
  TS_PROCESS_OOM,
};

// Load error codes (the subset this engine reports).
enum cef_errorcode_t {
  ERR_NONE = 0,
  ERR_FAILED = -2,
  ERR_ABORTED = -3,
  ERR_FILE_NOT_FOUND = -6,
  ERR_TIMED_OUT = -7,
  ERR_CONNECTION_REFUSED = -102,
  ERR_NAME_NOT_RESOLVED = -105,
  ERR_INTERNET_DISCONNECTED = -106,
  ERR_CERT_INVALID = -207,
  ERR_UNKNOWN_URL_SCHEME = -302,
  ERR_BLOCKED_BY_RESPONSE = -27,
};

enum cef_transition_type_t {
  TT_LINK = 0,
  TT_EXPLICIT = 1,
  TT_RELOAD = 8,
  TT_FORM_SUBMIT = 7,
  TT_BACK_FORWARD = 0x01000000,
};

enum cef_window_open_disposition_t {
  WOD_UNKNOWN,
  WOD_CURRENT_TAB,
  WOD_SINGLETON_TAB,
  WOD_NEW_FOREGROUND_TAB,
  WOD_NEW_BACKGROUND_TAB,
  WOD_NEW_POPUP,
  WOD_NEW_WINDOW,
};

enum cef_jsdialog_type_t {
  JSDIALOGTYPE_ALERT,
  JSDIALOGTYPE_CONFIRM,
  JSDIALOGTYPE_PROMPT,
};

enum cef_log_severity_t {
  LOGSEVERITY_DEFAULT,
  LOGSEVERITY_VERBOSE,
  LOGSEVERITY_INFO,
  LOGSEVERITY_WARNING,
  LOGSEVERITY_ERROR,
  LOGSEVERITY_DISABLE = 99,
};

enum cef_return_value_t {
  RV_CANCEL = 0,
  RV_CONTINUE = 1,
  RV_CONTINUE_ASYNC = 2,
};

enum cef_paint_element_type_t {
  PET_VIEW,
  PET_POPUP,
};

enum cef_cursor_type_t {
  CT_POINTER,
  CT_CROSS,
  CT_HAND,
  CT_IBEAM,
  CT_WAIT,
  CT_HELP,
};

enum cef_file_dialog_mode_t {
  FILE_DIALOG_OPEN,
  FILE_DIALOG_OPEN_MULTIPLE,
  FILE_DIALOG_OPEN_FOLDER,
  FILE_DIALOG_SAVE,
};

// Drag operations (a bit mask).
using cef_drag_operations_mask_t = uint32_t;

struct CefRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  CefRect() = default;
  CefRect(int x_, int y_, int w, int h) : x(x_), y(y_), width(w), height(h) {}
  bool IsEmpty() const { return width <= 0 || height <= 0; }
  friend bool operator==(const CefRect&, const CefRect&) = default;
};
using RectList = std::vector<CefRect>;

struct CefPoint {
  int x = 0;
  int y = 0;
};

// The process's main arguments. With argc 0 the engine reads the process's own
// command line (/proc/self/cmdline) where it needs it.
struct CefMainArgs {
  CefMainArgs() = default;
  CefMainArgs(int argc_, char** argv_) : argc(argc_), argv(argv_) {}
  int argc = 0;
  char** argv = nullptr;
};

// Process-wide engine settings. Value-initialise (CefSettings s{}), set
// |size|, fill the fields wanted; empty or zero means the engine's default.
struct CefSettings {
  size_t size = 0;
  int no_sandbox = 0;
  // Ignored: WebKit starts its own web and network processes.
  CefString browser_subprocess_path;
  // Ignored: the engine's UI thread is always the GTK main thread, which the
  // application's UI loop runs.
  int multi_threaded_message_loop = 0;
  // Must stay 0: this engine renders in windowed mode only.
  int windowless_rendering_enabled = 0;
  // Website data, cookies (cookies.sqlite) and the HTTP cache live here.
  CefString cache_path;
  CefString user_agent;
  CefString locale;
  // The engine's own log (WebKit's and the engine layer's messages).
  CefString log_file;
  cef_log_severity_t log_severity = LOGSEVERITY_DEFAULT;
  CefString resources_dir_path;
  CefString locales_dir_path;
  int remote_debugging_port = 0;
  uint32_t background_color = 0;
  // Game servers that pages' Flash sockets may reach: "host:port" entries,
  // comma-separated. The engine relays them through a WebSocket server on
  // loopback (engine/relay/SocketRelay.h). Empty: none listed; servers not
  // listed are still reached after their policy check (below).
  CefString game_socket_endpoints;
  // The platform's sites whose pages may use the game sockets: "host[:port]"
  // entries, comma-separated, each standing for its http and https origin.
  // Frames of other origins get no socket configuration and the relay
  // refuses them. Empty: no page may.
  CefString game_socket_sites;
  // Servers not in |game_socket_endpoints| are reached once their socket
  // policy grants it: those a platform page names to its movie, and those
  // on the page's own host within these ports ("port" or "low-high"
  // entries, comma-separated). Their master policy is asked for on
  // |game_socket_policy_port| (0: Flash's 843; tests use a port of their
  // own).
  CefString game_socket_ports;
  int game_socket_policy_port = 0;
  // The engine runtime folder (the web-process extension module, the Flash
  // runtime). Empty: "cef" beside the executable. Tests point it at a
  // runtime of their own.
  CefString runtime_dir_path;
};

// Clears every string of |settings| and zeroes the rest except |size|.
inline void CefClearSettings(CefSettings& settings) {
  size_t size = settings.size;
  settings = CefSettings{};
  settings.size = size;
}

// Per-browser settings. Every field left at its default means the engine's
// default.
struct CefBrowserSettings {
  size_t size = sizeof(CefBrowserSettings);
  // 0 = default, 1 = enabled, 2 = disabled.
  int javascript = 0;
  int webgl = 0;
  uint32_t background_color = 0;
};

// Where a new browser's view goes. With a parent the view is a child of that
// container at the rectangle; without one the engine opens a top-level window
// of the rectangle's size (position chosen by the window system) and
// |window_name| as its title.
struct CefWindowInfo {
  CefWindowHandle parent_window = nullptr;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  uint32_t style = 0;  // Kept for the caller's bookkeeping; not used here.
  CefString window_name;
  int windowless_rendering_enabled = 0;

  void SetAsChild(CefWindowHandle parent, const CefRect& rect) {
    parent_window = parent;
    x = rect.x;
    y = rect.y;
    width = rect.width;
    height = rect.height;
  }
  void SetAsPopup(CefWindowHandle parent, const CefString& name) {
    parent_window = nullptr;
    (void)parent;
    window_name = name;
  }
};

// Features a page asked for with window.open.
struct CefPopupFeatures {
  int x = 0;
  int xSet = 0;
  int y = 0;
  int ySet = 0;
  int width = 0;
  int widthSet = 0;
  int height = 0;
  int heightSet = 0;
  int menuBarVisible = 1;
  int statusBarVisible = 1;
  int toolBarVisible = 1;
  int scrollbarsVisible = 1;
};

// Shape of a custom cursor; this engine reports none.
struct CefCursorInfo {
  CefPoint hotspot;
  float image_scale_factor = 1;
  void* buffer = nullptr;
  int width = 0;
  int height = 0;
};

// A task posted to an engine thread.
class CefTask : public virtual CefBaseRefCounted {
 public:
  virtual void Execute() = 0;
};
