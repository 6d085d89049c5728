#pragma once

#include <gtest/gtest.h>

#include "platform/window/Recorder.h"

namespace testing_support {

// Maximise, restore and minimise behave the same with and without a window
// manager: maximised means the monitor's work area.
inline void CheckStates(Recorder& r, WindowHandle w) {
  Rect normal{60, 50, 460, 350};
  Rect work = GetMonitorWorkArea(w);
  ShowWindow(w, SW_MAXIMIZE);
  ASSERT_TRUE(SpinUntil([&] {
    Rect rect;
    GetWindowRect(w, &rect);
    const Message* size = r.Last(WM_SIZE);
    return IsZoomed(w) && rect == work && size && size->wparam == SIZE_MAXIMIZED;
  }));
  ShowWindow(w, SW_RESTORE);
  ASSERT_TRUE(SpinUntil([&] {
    Rect rect;
    GetWindowRect(w, &rect);
    return !IsZoomed(w) && rect == normal && r.Last(WM_SIZE)->wparam == SIZE_RESTORED;
  }));
  ShowWindow(w, SW_MINIMIZE);
  ASSERT_TRUE(SpinUntil([&] { return IsIconic(w) && r.Last(WM_SIZE)->wparam == SIZE_MINIMIZED; }));
  EXPECT_TRUE(IsWindowVisible(w));
  ShowWindow(w, SW_RESTORE);
  ASSERT_TRUE(SpinUntil([&] { return !IsIconic(w) && r.Last(WM_SIZE)->wparam == SIZE_RESTORED; }));
}

}  // namespace testing_support
