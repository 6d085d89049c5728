/*
 * Lets a test drive a native window and inspect what it was told. Open creates the window with a
 * Recorder as its delegate, OnWindowMessage appends each message in arrival order, and Count, Last
 * and Sequence query that list afterwards. The window handle is taken from the messages
 * themselves, and Close and the destructor destroy whichever window it last named. Mapping and
 * moves finish later than the call that asks for them, so the Wait helpers spin until the effect
 * shows.
 */
#pragma once

// A native window whose delegate records every message, for window tests.

#include <gtk/gtk.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/PrivateDisplay.h"
#include "platform/gtk/NativeWindow.h"
#include "platform/window/WindowApi.h"

namespace testing_support {

using namespace platform;

struct Message {
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};

// Records every message; answers hit tests from a function and WM_CREATE
// from a value; lets everything else take the default handling.
class Recorder : public WindowDelegate {
 public:
  ~Recorder() {
    // A failed assertion leaves the window open; it must not outlive us.
    if (IsWindow(handle)) DestroyWindow(handle);
  }
  LRESULT OnWindowMessage(WindowHandle window, UINT message, WPARAM wparam, LPARAM lparam, bool* handled) override {
    // Set before anything else, so the hooks below can already use handle during the first
    // message, before Open has returned.
    handle = window;
    messages.push_back({message, wparam, lparam});
    if (message == WM_CREATE) {
      *handled = true;
      return create_result;
    }
    // The hook gets window coordinates: with the window's left edge at 60, a screen x of 65
    // arrives as 5. Without a hook the message goes on to the default handling.
    if (message == WM_NCHITTEST && hit_test) {
      *handled = true;
      Rect r = window->GetWindowRect();
      return hit_test(GetXLParam(lparam) - r.left, GetYLParam(lparam) - r.top);
    }
    // Only the minimum is filled in; handled is left alone and on_message still sees the message.
    if (message == WM_GETMINMAXINFO) {
      auto* info = reinterpret_cast<MinMaxInfo*>(lparam);
      info->min_track_size = min_track;
    }
    if (on_message) on_message(message, wparam, lparam);
    return 0;
  }
  void OnWindowPaint(WindowHandle, cairo_t* cr, const Rect&) override {
    cairo_set_source_rgb(cr, 0.2, 0.4, 0.8);
    cairo_paint(cr);
    ++paints;
  }
  void OnFinalMessage(WindowHandle) override { finished = true; }

  size_t Count(UINT message) const {
    return std::count_if(messages.begin(), messages.end(), [&](const Message& m) { return m.message == message; });
  }
  // The result points into messages, so the next recorded message may invalidate it. It is null if
  // none matched.
  const Message* Last(UINT message) const {
    for (auto it = messages.rbegin(); it != messages.rend(); ++it)
      if (it->message == message) return &*it;
    return nullptr;
  }
  // Repeats are kept, and the order of of_interest does not matter: A, B, A filtered by {B, A}
  // gives A, B, A.
  std::vector<UINT> Sequence(std::initializer_list<UINT> of_interest) const {
    std::vector<UINT> seq;
    for (const auto& m : messages)
      if (std::find(of_interest.begin(), of_interest.end(), m.message) != of_interest.end()) seq.push_back(m.message);
    return seq;
  }

  WindowHandle handle = nullptr;
  std::vector<Message> messages;
  LRESULT create_result = 0;
  std::function<LRESULT(int, int)> hit_test;
  std::function<void(UINT, WPARAM, LPARAM)> on_message;
  Point min_track;
  int paints = 0;
  bool finished = false;
};

inline WindowHandle Open(Recorder& recorder, Rect rect, uint32_t style = WS_VISIBLE, WindowHandle owner = nullptr,
                  uint32_t ex_style = 0) {
  RegisterWindowClass(u"TestWindow", CS_DBLCLKS);
  WindowCreateParams params;
  params.class_name = u"TestWindow";
  params.title = u"test";
  params.style = style;
  params.ex_style = ex_style;
  params.rect = rect;
  params.owner = owner;
  return NativeWindow::Create(&recorder, params);
}

inline void Close(Recorder& recorder) {
  if (IsWindow(recorder.handle)) DestroyWindow(recorder.handle);
  testing_support::Flush();
}

inline std::string GetWindowRectText(WindowHandle w) {
  Rect r;
  GetWindowRect(w, &r);
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// Our rectangle changes at once; the X server follows on the next frame.
inline bool WaitServerOrigin(WindowHandle w, int x, int y) {
  return SpinUntil([&] {
    int sx = 0, sy = 0;
    gdk_window_get_origin(gtk_widget_get_window(static_cast<GtkWidget*>(w->TopLevelWidget())), &sx, &sy);
    return sx == x && sy == y;
  });
}

// The first paint is taken as proof of mapping. The paint count is not reset, so this holds at
// once for a window that has painted before.
inline bool WaitMapped(Recorder& r) {
  return SpinUntil([&] { return r.paints > 0; });
}

}  // namespace testing_support
