#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/window/WindowTypes.h"

// Free functions over window handles. Each checks that the handle names a
// live window and does nothing (answering false, 0 or an empty value) when
// it does not. UI thread only, except PostMessage and IsWindow.
namespace platform {

// Forces the X11 backend and initialises GTK once; later calls answer the
// first result. Engine code may call gtk_init itself afterwards.
bool InitializeUi();

bool IsWindow(WindowHandle window);

// What a child view of |window| (a browser's page) is placed in, for the
// engine: here the toolkit's container widget over the window's painting.
void* GetChildViewParent(WindowHandle window);

// Queues the message on the UI loop; false when the window is already gone.
// A window destroyed before the message is reached never gets it. Any thread.
bool PostMessage(WindowHandle window, UINT message, WPARAM wparam, LPARAM lparam);
// Frees the data an owning message carries in its lParam.
using MessageDataDeleter = void (*)(LPARAM data);
// Posts a message whose lParam points to data that the window takes over
// when the message reaches it. A message that never does (the window is gone
// when posting or before delivery, or the UI loop ends first) frees the data
// with |deleter| instead, whatever the result. Any thread.
bool PostMessage(WindowHandle window, UINT message, WPARAM wparam, LPARAM lparam, MessageDataDeleter deleter);
// The same for a heap object: the receiver adopts the T that lParam points to.
template <typename T>
bool PostOwnedMessage(WindowHandle window, UINT message, WPARAM wparam, std::unique_ptr<T> data) {
  return PostMessage(window, message, wparam, reinterpret_cast<LPARAM>(data.release()),
                     [](LPARAM owned) { delete reinterpret_cast<T*>(owned); });
}
LRESULT SendMessage(WindowHandle window, UINT message, WPARAM wparam, LPARAM lparam);

bool SetTimer(WindowHandle window, uintptr_t id, unsigned ms);
bool KillTimer(WindowHandle window, uintptr_t id);

bool ShowWindow(WindowHandle window, int command);
bool SetWindowPos(WindowHandle window, WindowHandle insert_after, int x, int y, int cx, int cy, UINT flags);
bool MoveWindow(WindowHandle window, int x, int y, int cx, int cy);
bool DestroyWindow(WindowHandle window);
bool GetWindowRect(WindowHandle window, Rect* rect);
bool GetClientRect(WindowHandle window, Rect* rect);
// Where the X server has the window right now (our rectangle changes at
// once; the server follows on the next frame). Empty when not shown.
Rect GetServerWindowRect(WindowHandle window);
bool IsWindowVisible(WindowHandle window);
bool IsIconic(WindowHandle window);
bool IsZoomed(WindowHandle window);
bool SetWindowText(WindowHandle window, const std::u16string& text);
std::u16string GetWindowText(WindowHandle window);
WindowHandle GetWindowOwner(WindowHandle window);
bool EnableWindow(WindowHandle window, bool enable);
bool IsWindowEnabled(WindowHandle window);
bool InvalidateRect(WindowHandle window, const Rect* rect);
// WS_* styles; changing them does not restyle the window by itself.
uint32_t GetWindowStyle(WindowHandle window);
bool SetWindowStyle(WindowHandle window, uint32_t style);
// Whether a layered window really gets per-pixel alpha (a composited screen).
bool HasAlphaChannel(WindowHandle window);
// Asks the window's delegate for WM_GETMINMAXINFO again and applies it.
bool UpdateWindowSizeLimits(WindowHandle window);
// The window's shape: a rounded rectangle 0,0..width,height with corner
// ellipse |ellipse_w| x |ellipse_h|; 0,0 removes the shape.
bool SetRoundWindowRegion(WindowHandle window, int width, int height, int ellipse_w, int ellipse_h);
// Input passes through the window to whatever lies below (shadows).
bool SetWindowMouseTransparent(WindowHandle window, bool transparent);
// Writes what |window| shows, its painting and its child views (pages, WebGL
// included), as a PNG at device resolution; false when it cannot.
bool SaveWindowImage(WindowHandle window, const std::u16string& path);
Point ScreenToClient(WindowHandle window, Point point);
Point ClientToScreen(WindowHandle window, Point point);

// Activation: the active window is the one with the keyboard focus.
// SetForegroundWindow restores, shows and raises it too.
bool SetForegroundWindow(WindowHandle window);
WindowHandle GetForegroundWindow();
// Gives |window| the keyboard focus, activating it first; false, and nothing
// changes, when it is hidden or minimised.
bool SetFocus(WindowHandle window);

// Mouse.
Point GetCursorPos();
bool SetCapture(WindowHandle window);
bool ReleaseCapture(WindowHandle window);
WindowHandle GetCapture();
bool SetWindowCursor(WindowHandle window, Cursor cursor);
unsigned GetDoubleClickTime();
// WM_MOUSEHOVER once the mouse has rested |ms| in the client area.
bool TrackMouseHover(WindowHandle window, unsigned ms);

// Text input: the input method's candidate window follows |rect| (client
// coordinates).
bool SetImeCursorRect(WindowHandle window, const Rect& rect);

// Screens. The work area is the monitor's area less panels and docks.
Rect GetMonitorWorkArea(WindowHandle window);  // monitor nearest the window
Rect GetMonitorRect(WindowHandle window);
Rect GetPrimaryWorkArea();
// The work area of the monitor that holds |screen_point|, or of the nearest
// one when none does.
Rect GetWorkAreaAt(Point screen_point);
// Of the monitor rectangles |monitors| (screen pixels), the index of the one
// that holds |point|, or of the nearest one when none does (the first of
// equally near ones); -1 for no monitor.
int MonitorIndexAt(const std::vector<Rect>& monitors, Point point);
bool IsPrimaryMonitor(WindowHandle window);
// The desktop's integer scale: device pixels per window pixel (GTK's window
// scaling factor; 1 before the display is open). Windows, their layouts and
// pages are measured in window pixels and drawn at device resolution.
int GetDisplayScale();
// Whether a window manager runs on the screen (EWMH check window present).
bool HasWindowManager();
// Whether a compositing manager runs, so that per-pixel alpha and window
// opacity are visible.
bool IsCompositingScreen();

}  // namespace platform
