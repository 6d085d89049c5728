/*
 * Keeps the table of a page's frames by identifier, and the console messages held until the
 * browser process has answered. Frames enter the table through FrameFor and leave through
 * RemoveFrame. PageGone detaches them but leaves them listed, so later lookups return frames whose
 * IsValid is false.
 */
#include "engine/render/PageBrowser.h"

#include <utility>

namespace engine {

PageBrowser::PageBrowser(WebKitWebPage* page) : page_(page), id_(webkit_web_page_get_id(page)) {}

PageBrowser::~PageBrowser() {
  PageGone();
}

void PageBrowser::PageGone() {
  page_ = nullptr;
  for (auto& [id, frame] : frames_) frame->Detach();
}

CefRefPtr<CefFrame> PageBrowser::GetMainFrame() {
  for (auto& [id, frame] : frames_)
    if (frame->IsMain()) return frame;
  if (!page_) return nullptr;
  // Before any script ran in it, the main frame is still unknown here.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  WebKitFrame* main = webkit_web_page_get_main_frame(page_);
  G_GNUC_END_IGNORE_DEPRECATIONS
  return main ? &FrameFor(main) : nullptr;
}

CefRefPtr<CefFrame> PageBrowser::GetFrame(int64_t identifier) {
  return FindFrame(identifier);
}

PageFrame* PageBrowser::FindFrame(int64_t identifier) const {
  auto found = frames_.find(identifier);
  return found == frames_.end() ? nullptr : found->second.get();
}

void PageBrowser::RemoveFrame(int64_t identifier) {
  auto found = frames_.find(identifier);
  if (found == frames_.end()) return;
  // Moved out first: the table may hold the last reference, and Detach still needs the object.
  CefRefPtr<PageFrame> frame = std::move(found->second);
  frames_.erase(found);
  frame->Detach();
}

std::vector<int64_t> PageBrowser::GetFrameIdentifiers() {
  std::vector<int64_t> ids;
  for (const auto& entry : frames_) ids.push_back(entry.first);
  return ids;
}

std::vector<CefRefPtr<CefProcessMessage>> PageBrowser::SetConsoleWish(ConsoleWish wish) {
  console_wish_ = wish;
  return std::exchange(held_console_, {});
}

void PageBrowser::HoldConsoleMessage(CefRefPtr<CefProcessMessage> message) {
  // Once 256 are held, later ones are dropped, so the page's earliest messages survive.
  if (held_console_.size() < kMaxHeldConsoleMessages) held_console_.push_back(std::move(message));
}

PageFrame& PageBrowser::FrameFor(WebKitFrame* frame) {
  CefRefPtr<PageFrame>& entry = frames_[static_cast<int64_t>(webkit_frame_get_id(frame))];
  // A new identifier has just got a null entry from operator[]; it is filled before anyone can
  // look it up.
  if (!entry) entry = new PageFrame(this, frame);
  return *entry;
}

}  // namespace engine
