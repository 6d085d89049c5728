#pragma once

// Decoded images shared by path and held weakly: an entry lives only while
// some user holds the image; releasing the last reference frees the image
// and removes the entry.

#include <memory>
#include <string>
#include <unordered_map>

#include "skin/resources/Image.h"

namespace ui {

class ImageCache {
 public:
  ImageCache();
  ~ImageCache();
  ImageCache(const ImageCache&) = delete;
  ImageCache& operator=(const ImageCache&) = delete;

  // |path| is the normalised full path; nullptr when it cannot be decoded.
  // |scale|: the desktop's scale, whose larger version of the file is used
  // where there is one (Image::Decode).
  std::shared_ptr<Image> Get(const std::u16string& path, int scale = 1);
  size_t Size() const { return entries_->size(); }

 private:
  using Entries = std::unordered_map<std::u16string, std::weak_ptr<Image>>;
  // Shared with the deleters of the images handed out, so that an image
  // released after the cache is gone does not touch freed memory.
  std::shared_ptr<Entries> entries_;
};

}  // namespace ui
