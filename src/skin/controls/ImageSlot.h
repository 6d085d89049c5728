#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "skin/resources/Image.h"
#include "skin/values/ImageAttribute.h"

namespace ui {

// One image attribute of a control: the parsed description, the shared
// decoded image and the animation position.
class ImageSlot {
 public:
  // Sets the description; an empty text removes the image.
  void SetDescription(const std::u16string& text);
  const std::u16string& GetDescription() const { return attribute_.description; }
  bool IsEmpty() const { return attribute_.IsEmpty(); }
  const ImageAttribute& Attribute() const { return attribute_; }

  // The decoded image, resolved against |resource_path|. A file that cannot
  // be decoded clears the description, so it is not tried again until set
  // anew. Null when there is nothing to draw.
  Image* Load(const std::u16string& resource_path);
  Image* Loaded() const { return image_.get(); }

  // Animation of multi-frame images.
  size_t frame() const { return frame_; }
  // Moves to the next frame; false when the play count is used up (the last
  // frame stays).
  bool AdvanceFrame();
  void ResetAnimation();

 private:
  ImageAttribute attribute_;
  std::shared_ptr<Image> image_;
  std::u16string image_path_;
  size_t frame_ = 0;
  int passes_ = 0;
};

}  // namespace ui
