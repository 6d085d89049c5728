/*
 * Stores the values a layout gives a window and the tables its controls are looked up in. Sizes
 * and limits are kept with the shadow margins in effect when they were set, so later margin
 * changes do not adjust them, and shadow settings have to come before the sizes meant to include
 * them. The name and group tables hold non-owning pointers, which OnControlDetached removes when a
 * control leaves. The window owns only the root of the control tree.
 */
#include "skin/window/Window.h"

#include <algorithm>

#include "platform/window/TooltipWindow.h"
#include "skin/controls/Control.h"

namespace ui {

namespace {

// A non-zero limit gets the margins of its direction; 0 stays "no limit".
// Window sizes stay within the coordinate range, margins included.
int SizeWithMargins(int64_t value, int64_t margins) { return ClampCoordinate(value + margins); }

int LimitWithMargins(int value, int64_t margins) { return value == 0 ? 0 : SizeWithMargins(value, margins); }

// The sum is formed in 64 bits because two large int margins could overflow before SizeWithMargins
// clamps the result.
int64_t HorizontalMargins(const Rect& m) { return int64_t{m.left} + m.right; }
int64_t VerticalMargins(const Rect& m) { return int64_t{m.top} + m.bottom; }

}  // namespace

Window::Window() = default;

Window::~Window() {
  // Controls report to the tables while they go, so the tree goes first.
  root_.reset();
}

Control* Window::CreateControl(const std::u16string& element_name) {
  (void)element_name;
  return nullptr;
}

Rect Window::GetShadowMarginsInEffect() const {
  return shadow_attached_ ? shadow_corner_ : Rect{};
}

// Unlike the limits, a size of 0 gets the margins too. With the default corner, 400 x 300 is
// stored as 428 x 328.
void Window::SetInitSize(int cx, int cy) {
  const Rect m = GetShadowMarginsInEffect();
  init_size_ = Size{SizeWithMargins(cx, HorizontalMargins(m)), SizeWithMargins(cy, VerticalMargins(m))};
}

// Works on content size: stored values lose their margins, the limits apply, then the margins
// return. For a work area of 1000, a fraction of 0.5 and a stored maximum of 428 with 28 of
// margins, 500 is cut to 400 and stored as 428.
void Window::SetHeightPercent(double fraction) {
  const Rect m = GetShadowMarginsInEffect();
  const int64_t horizontal = HorizontalMargins(m);
  const int64_t vertical = VerticalMargins(m);
  // Clamped in floating point first: a huge or negative fraction must not
  // overflow the conversion.
  const double scaled = std::clamp(fraction * GetWorkAreaHeight(), -2147483648.0, 2147483647.0);
  int64_t height = static_cast<int64_t>(scaled);
  // The limits are compared without their margins.
  if (min_info_.cy != 0) height = std::max(height, min_info_.cy - vertical);
  // The maximum is applied last, so it wins over a larger minimum.
  if (max_info_.cy != 0) height = std::min(height, max_info_.cy - vertical);
  // A stored width of 0 holds no margins yet; subtracting them would make it negative.
  const int64_t width = init_size_.cx == 0 ? 0 : init_size_.cx - horizontal;
  init_size_ = Size{SizeWithMargins(width, horizontal), SizeWithMargins(height, vertical)};
}

void Window::SetMinInfo(int cx, int cy) {
  const Rect m = GetShadowMarginsInEffect();
  min_info_ = Size{LimitWithMargins(cx, HorizontalMargins(m)), LimitWithMargins(cy, VerticalMargins(m))};
}

void Window::SetMaxInfo(int cx, int cy) {
  const Rect m = GetShadowMarginsInEffect();
  max_info_ = Size{LimitWithMargins(cx, HorizontalMargins(m)), LimitWithMargins(cy, VerticalMargins(m))};
}

void Window::SetShadowImage(const std::u16string& image) {
  shadow_image_ = image;
  // WrapInShadowBox rounds the content's border only while this flag is set. Setting the default
  // image's own text clears it as well.
  default_shadow_ = false;
}

void Window::SetShadowCorner(const Rect& margins) {
  shadow_corner_ = ClampCoordinates(margins);
  shadow_corner_given_ = shadow_corner_;
}

void Window::SetResourcePath(const std::u16string& skin_folder) {
  resource_path_ = skin_folder;
  // An empty folder stays empty, since adding a slash would turn a relative path into one from the
  // root.
  if (!resource_path_.empty() && resource_path_.back() != u'/' && resource_path_.back() != u'\\')
    resource_path_ += u'/';
}

void Window::AddClass(const std::u16string& name, const std::u16string& attributes) {
  classes_[name] = attributes;
}

std::u16string Window::GetWindowClass(const std::u16string& name) const {
  auto it = classes_.find(name);
  return it == classes_.end() ? std::u16string() : it->second;
}

// A previous root is destroyed here. Names and groups of the new tree are not registered by this
// call.
void Window::SetRoot(std::unique_ptr<Control> root) {
  root_ = std::move(root);
}

std::unique_ptr<Control> Window::ReleaseRoot() {
  return std::move(root_);
}

void Window::AddNamedControl(const std::u16string& name, Control* control) {
  if (name.empty() || !control) return;
  // emplace leaves an existing entry alone, which is what lets the first control keep the name.
  named_controls_.emplace(name, control);
}

Control* Window::FindControl(const std::u16string& name) {
  auto it = named_controls_.find(name);
  if (it != named_controls_.end()) return it->second;
  // Controls named after building (content added by code, "name" applied
  // by an event reaction) are found in the tree.
  return root_ ? root_->FindControl(name) : nullptr;
}

void Window::AddOptionToGroup(const std::u16string& group, Control* option) {
  if (!option) return;
  auto& members = option_groups_[group];
  if (std::find(members.begin(), members.end(), option) == members.end())
    members.push_back(option);
}

void Window::RemoveOptionFromGroup(const std::u16string& group, Control* option) {
  auto it = option_groups_.find(group);
  if (it == option_groups_.end()) return;
  std::erase(it->second, option);
  // Dropping emptied groups keeps the table to groups that have members.
  if (it->second.empty()) option_groups_.erase(it);
}

std::vector<Control*> Window::GetOptionGroup(const std::u16string& group) const {
  auto it = option_groups_.find(group);
  // Returns a copy, so a caller can go through the members while options join or leave the group.
  return it == option_groups_.end() ? std::vector<Control*>() : it->second;
}

// Entries are matched by pointer rather than by name, because one control may be registered under
// several names or groups. Both tables are scanned in full, so nothing keeps pointing at a control
// that may be about to be destroyed.
void Window::OnControlDetached(Control* control) {
  DropNativeReferences(control);
  if (focus_ == control) focus_ = nullptr;
  if (capture_ == control) capture_ = nullptr;
  std::erase_if(named_controls_, [control](const auto& entry) { return entry.second == control; });
  for (auto it = option_groups_.begin(); it != option_groups_.end();) {
    std::erase(it->second, control);
    // Erasing from a map returns the following iterator, so the loop advances exactly once on
    // either path.
    it = it->second.empty() ? option_groups_.erase(it) : std::next(it);
  }
}

}  // namespace ui
