/*
 * Stands in for a window so that controls can be tested without a display. What controls ask for
 * ends up in public fields that tests read, and the answers come from fields that tests fill, such
 * as classes, clipboard and root. Timers are noted but never fire, and layout requests are just
 * counted. Controls are held by plain pointers without ownership; OnControlDetached drops a
 * leaving control from focus, capture, groups and timers, but not from root. The free functions
 * build input events, which tests hand directly to a control.
 */
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/Text.h"
#include "skin/controls/Control.h"
#include "skin/controls/ControlHost.h"
#include "skin/resources/GlobalManager.h"

namespace ui::testing {

// A window stand-in that records what controls ask of it.
class FakeHost : public ControlHost {
 public:
  void Invalidate(const Rect& rect) override { invalidated.push_back(rect); }
  void NeedArrange() override { ++arrange_requests; }
  bool SetTimer(Control* control, int timer_id, int interval_ms) override {
    // A control and an id together name a timer, so setting the same pair again replaces the
    // interval.
    timers[{control, timer_id}] = interval_ms;
    return true;
  }
  void KillTimer(Control* control, int timer_id) override { timers.erase({control, timer_id}); }
  bool IsOnScreen() const override { return on_screen; }
  void SetFocus(Control* control) override {
    // Focusing the same control again sends no events.
    if (focus == control) return;
    Control* old = focus;
    // The new focus is stored before either event goes out, so a handler that calls GetFocus
    // already sees it. The old control hears first, and either side may be null.
    focus = control;
    EventArgs args;
    args.type = EventType::kKillFocus;
    if (old) old->HandleEvent(args);
    args.type = EventType::kSetFocus;
    if (control) control->HandleEvent(args);
  }
  Control* GetFocus() const override { return focus; }
  void SetCapture(Control* control) override { capture = control; }
  void ReleaseCapture() override { capture = nullptr; }
  Control* GetCapture() const override { return capture; }
  std::u16string GetClipboardText() override { return clipboard; }
  void SetClipboardText(const std::u16string& text) override { clipboard = text; }
  Control* FindControl(const std::u16string& name) override { return root ? root->FindControl(name) : nullptr; }
  std::u16string GetWindowClass(const std::u16string& name) const override {
    auto it = classes.find(name);
    return it == classes.end() ? std::u16string() : it->second;
  }
  void AddOptionToGroup(const std::u16string& group, Control* option) override {
    auto& members = groups[group];
    // An option that joins twice is listed once.
    if (std::find(members.begin(), members.end(), option) == members.end()) members.push_back(option);
  }
  void RemoveOptionFromGroup(const std::u16string& group, Control* option) override {
    std::erase(groups[group], option);
  }
  // Returns a copy, so a caller can walk it while options join or leave the group.
  std::vector<Control*> GetOptionGroup(const std::u16string& group) const override {
    auto it = groups.find(group);
    return it == groups.end() ? std::vector<Control*>() : it->second;
  }
  void OnControlDetached(Control* control) override {
    if (focus == control) focus = nullptr;
    if (capture == control) capture = nullptr;
    for (auto& [name, members] : groups) std::erase(members, control);
    // A control may have several timers under different ids, so entries are matched by the control
    // alone.
    std::erase_if(timers, [control](const auto& entry) { return entry.first.first == control; });
  }

  bool on_screen = false;
  Control* root = nullptr;
  Control* focus = nullptr;
  Control* capture = nullptr;
  std::u16string clipboard;
  std::map<std::u16string, std::u16string> classes;
  std::map<std::u16string, std::vector<Control*>> groups;
  std::map<std::pair<Control*, int>, int> timers;
  std::vector<Rect> invalidated;
  int arrange_requests = 0;
};

// For test messages.
inline std::string Utf8(std::u16string_view text) { return platform::ToUtf8(text); }

// Mouse and key events as the window's dispatch hands them to controls.
inline EventArgs Mouse(EventType type, int x, int y) {
  EventArgs args;
  args.type = type;
  args.mouse = Point{x, y};
  return args;
}

inline EventArgs Key(int key, uint32_t mods = 0) {
  EventArgs args;
  args.type = EventType::kKeyDown;
  args.key = key;
  args.modifiers = mods;
  return args;
}

inline EventArgs Char(std::u16string text) {
  EventArgs args;
  args.type = EventType::kChar;
  args.text = std::move(text);
  return args;
}

// A press and release at the same point.
inline void Click(Control* control, int x, int y) {
  control->HandleEvent(Mouse(EventType::kButtonDown, x, y));
  control->HandleEvent(Mouse(EventType::kButtonUp, x, y));
}

}  // namespace ui::testing
