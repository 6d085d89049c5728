/*
 * Connects an image description to its decoded image, which is fetched on the first Load, and
 * counts frames and passes for its animation.
 */
#include "skin/controls/ImageSlot.h"

#include "skin/resources/GlobalManager.h"

namespace ui {

void ImageSlot::SetDescription(const std::u16string& text) {
  attribute_.SetDescription(text);
  ResetAnimation();
}

Image* ImageSlot::Load(const std::u16string& resource_path) {
  if (attribute_.IsEmpty() || attribute_.file.empty()) return nullptr;
  const std::u16string path = GlobalManager::ResolvePath(resource_path, attribute_.file);
  // Ask the cache again only when the path changed.
  if (!image_ || path != image_path_) {
    image_ = GlobalManager::GetImage(path);
    image_path_ = path;
    // The frame index belonged to the previous image and could lie beyond the new one's frames.
    ResetAnimation();
  }
  if (!image_) {
    attribute_.Clear();
    image_path_.clear();
    return nullptr;
  }
  return image_.get();
}

bool ImageSlot::AdvanceFrame() {
  if (!image_ || !image_->IsAnimated()) return false;
  if (frame_ + 1 < image_->FrameCount()) {
    ++frame_;
    return true;
  }
  // With three frames and a play count of 2, the second pass ends on frame 2 with false. A
  // negative count repeats without end.
  ++passes_;
  if (attribute_.playcount >= 0 && passes_ >= attribute_.playcount) return false;
  frame_ = 0;
  return true;
}

void ImageSlot::ResetAnimation() {
  frame_ = 0;
  passes_ = 0;
}

}  // namespace ui
