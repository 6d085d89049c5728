#include "engine/render/PageBrowser.h"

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

std::vector<int64_t> PageBrowser::GetFrameIdentifiers() {
  std::vector<int64_t> ids;
  for (const auto& entry : frames_) ids.push_back(entry.first);
  return ids;
}

PageFrame& PageBrowser::FrameFor(WebKitFrame* frame) {
  CefRefPtr<PageFrame>& entry = frames_[static_cast<int64_t>(webkit_frame_get_id(frame))];
  if (!entry) entry = new PageFrame(this, frame);
  return *entry;
}

}  // namespace engine
