// Event subscription, raising and bubbling, and the default input behaviour
// of ui::Control.
#include <memory>

#include "skin/controls/Box.h"
#include "skin/controls/Control.h"

namespace ui {

// Subscriptions add up: several callbacks for one type are kept and run in the order they were
// attached.
void Control::AttachEvent(EventType type, EventCallback callback) {
  events_.push_back(Subscription{type, std::move(callback)});
}

// These callbacks hear events raised by descendants. The control's own events do not reach them,
// because RaiseEvent starts bubbling at the parent.
void Control::AttachBubbledEvent(EventType type, EventCallback callback) {
  bubbled_events_.push_back(Subscription{type, std::move(callback)});
}

// Removes every direct subscription with exactly this type. Bubbled ones stay, and so do kAll
// subscriptions unless kAll itself is passed.
void Control::DetachEvent(EventType type) {
  std::erase_if(events_, [type](const Subscription& s) { return s.type == type; });
}

void Control::AttachEventReaction(EventType type, const std::u16string& receiver,
                                  const std::u16string& attribute_list, bool bubbled) {
  // The reaction lives in this control's own table, so |this| outlives it.
  EventCallback reaction = [this, receiver, attribute_list](const EventArgs&) {
    // The receiver is looked up each time the event fires, so it may name a control that is added
    // after the reaction is attached. Returning true lets later subscribers and bubbling continue.
    RunReaction(receiver, attribute_list);
    return true;
  };
  bubbled ? AttachBubbledEvent(type, std::move(reaction)) : AttachEvent(type, std::move(reaction));
}

void Control::RunReaction(const std::u16string& receiver, const std::u16string& list) {
  Control* target = nullptr;
  // Both prefixes are two characters long, so "./ok" searches for "ok" below this control. Names
  // without a prefix are searched in the whole window and need a host.
  if (receiver.starts_with(u"./") || receiver.starts_with(u".\\")) {
    const std::u16string_view name = std::u16string_view(receiver).substr(2);
    // A control that is not a box has no items to search, so the target stays null and the
    // reaction does nothing.
    if (Box* box = AsBox()) {
      for (size_t i = 0; i < box->GetCount() && !target; ++i) target = box->GetItemAt(i)->FindControl(name);
    }
  } else if (host_) {
    target = host_->FindControl(receiver);
  }
  if (target) target->ApplyAttributeList(list);
}

// Returns false when a callback asked to stop or the control that raised the event is gone. The
// flag belongs to that control even when the subscriptions are an ancestor's. Because the
// callbacks are copied, one that is detached during the run is still called.
bool Control::Dispatch(const std::vector<Subscription>& subs, const EventArgs& args,
                       const std::weak_ptr<base::WeakFlag>& alive) {
  // Copy first: a subscriber may subscribe more or destroy the control.
  std::vector<EventCallback> matching;
  for (const Subscription& s : subs) {
    if (s.type == args.type || s.type == EventType::kAll) matching.push_back(s.callback);
  }
  for (const EventCallback& callback : matching) {
    const bool go_on = callback(args);
    const auto flag = alive.lock();
    if (!flag || !flag->IsAlive() || !go_on) return false;
  }
  return true;
}

// Runs the control's own subscribers first, then the bubbled ones from the parent upwards. False
// does not tell a stop from destruction, so callers that touch the control afterwards must test
// their own weak flag.
bool Control::RaiseEvent(EventArgs args) {
  if (!args.sender) args.sender = this;
  const std::weak_ptr<base::WeakFlag> alive = GetWeakFlag();
  if (!Dispatch(events_, args, alive)) return false;
  for (Control* ancestor = parent_; ancestor; ancestor = ancestor->parent_) {
    if (!Dispatch(ancestor->bubbled_events_, args, alive)) return false;
  }
  return true;
}

bool Control::RaiseEvent(EventType type, intptr_t w_param, intptr_t l_param) {
  EventArgs args;
  args.type = type;
  args.w_param = w_param;
  args.l_param = l_param;
  return RaiseEvent(std::move(args));
}

void Control::HandleEvent(const EventArgs& args) {
  switch (args.type) {
    case EventType::kMouseEnter:
    case EventType::kMouseLeave:
    case EventType::kMouseMove:
    case EventType::kButtonDown:
    case EventType::kDoubleClick:
    case EventType::kButtonUp:
    case EventType::kRButtonDown:
    case EventType::kRButtonUp:
      HandleMouseEvent(args);
      return;
    case EventType::kSetFocus:
    case EventType::kKillFocus:
      // Updated before the event is raised, so subscribers already see the new focus state.
      focused_ = args.type == EventType::kSetFocus;
      Invalidate();
      RaiseEvent(args);
      return;
    case EventType::kSetCursor:
      if (host_) host_->SetCursor(cursor_);
      RaiseEvent(args);
      return;
    case EventType::kScrollWheel: {
      const std::weak_ptr<base::WeakFlag> alive = GetWeakFlag();
      // A subscriber returning false does not prevent scrolling; only the loss of the control
      // does, because the loop below starts from it.
      if (!RaiseEvent(args) && alive.expired()) return;
      // The wheel is offered to this control and then to its ancestors, ending at the first that
      // reports it scrolled.
      for (Control* c = this; c; c = c->parent_) {
        if (c->ScrollByWheel(args)) break;
      }
      return;
    }
    case EventType::kKeyDown:
    case EventType::kKeyUp:
    case EventType::kChar:
    case EventType::kSysKey:
      if (enabled_ && keyboard_enabled_) RaiseEvent(args);
      return;
    default:
      RaiseEvent(args);
  }
}

void Control::HandleMouseEvent(const EventArgs& args) {
  if (!enabled_ || !mouse_enabled_) {
    // A control disabled while pressed still holds the capture, and without this release later
    // mouse events would keep going to it.
    if (args.type == EventType::kButtonUp && host_ && host_->GetCapture() == this) host_->ReleaseCapture();
    return;
  }
  const std::weak_ptr<base::WeakFlag> alive = GetWeakFlag();
  switch (args.type) {
    case EventType::kMouseEnter:
      // Only a normal control turns hot, and only a hot one turns back on leaving, so a pushed
      // control stays pushed while the mouse is dragged out and in.
      if (state_ == ControlState::kNormal) SetState(ControlState::kHot);
      break;
    case EventType::kMouseLeave:
      if (state_ == ControlState::kHot) SetState(ControlState::kNormal);
      break;
    case EventType::kButtonDown:
    case EventType::kDoubleClick:
      SetState(ControlState::kPushed);
      // With the capture set, the button-up arrives here even when the mouse is released outside
      // the control.
      if (host_) host_->SetCapture(this);
      SetFocus();
      break;
    case EventType::kButtonUp: {
      if (host_ && host_->GetCapture() == this) host_->ReleaseCapture();
      // A release without a preceding press still raises the event after the switch, but does not
      // activate.
      if (state_ != ControlState::kPushed) break;
      const bool inside = rect_.Contains(args.mouse);
      SetState(inside ? ControlState::kHot : ControlState::kNormal);
      RaiseEvent(args);
      // Releasing outside the rectangle cancels the click. The flag is tested again because a
      // button-up subscriber may have destroyed the control.
      if (inside && !alive.expired()) Activate();
      return;
    }
    case EventType::kRButtonDown:
      // RaiseEvent is tested first: if a subscriber destroyed the control, context_menu_ is not
      // read. A subscriber returning false also suppresses the menu event.
      if (!RaiseEvent(args) || !context_menu_) return;
      RaiseEvent(EventType::kMenu);
      return;
    default:
      break;
  }
  RaiseEvent(args);
}

void Control::OnTimer(int timer_id) {
  if (timer_id == kFadeTimerId) {
    StepFades();
  } else if (timer_id == kAnimationTimerId) {
    AdvanceBkAnimation();
  }
}

}  // namespace ui
