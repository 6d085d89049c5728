#include "skin/resources/ImageCache.h"

#include "platform/Text.h"

namespace ui {

ImageCache::ImageCache() : entries_(std::make_shared<Entries>()) {}

ImageCache::~ImageCache() = default;

std::shared_ptr<Image> ImageCache::Get(const std::u16string& path, int scale) {
  // A scale that changed while the client runs decodes the image anew.
  const std::u16string key = scale > 1 ? path + u"|" + platform::FromUtf8(std::to_string(scale)) : path;
  auto it = entries_->find(key);
  if (it != entries_->end()) {
    if (auto image = it->second.lock()) return image;
  }
  std::unique_ptr<Image> decoded = Image::Decode(platform::ToUtf8(path), scale);
  if (!decoded) return nullptr;
  std::weak_ptr<Entries> owner = entries_;
  std::shared_ptr<Image> image(decoded.release(), [owner, path = key](Image* raw) {
    delete raw;
    // The entry is expired now; a live one under the same path cannot
    // exist, since Get() reuses live entries.
    if (auto entries = owner.lock()) {
      auto found = entries->find(path);
      if (found != entries->end() && found->second.expired()) entries->erase(found);
    }
  });
  (*entries_)[key] = image;
  return image;
}

}  // namespace ui
