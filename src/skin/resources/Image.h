#pragma once

// A decoded image: every frame as a Cairo image surface (premultiplied
// ARGB32, ready to paint) with its delay. Still images have one frame.

#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

namespace ui {

class Image {
 public:
  // Decodes |path| (UTF-8, a file system path) with gdk-pixbuf; nullptr
  // when the file is missing or cannot be decoded.
  static std::unique_ptr<Image> Decode(const std::string& path);

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Whether the file carries an alpha channel.
  bool HasAlpha() const { return has_alpha_; }

  size_t FrameCount() const { return frames_.size(); }
  bool IsAnimated() const { return frames_.size() > 1; }
  // Owned by the image; |index| < FrameCount().
  cairo_surface_t* Surface(size_t index = 0) const { return frames_[index].surface.get(); }
  // Milliseconds the frame stays on screen; -1 for a still image.
  int Delay(size_t index) const { return frames_[index].delay_ms; }

 private:
  struct SurfaceFree {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
  };
  struct Frame {
    std::unique_ptr<cairo_surface_t, SurfaceFree> surface;
    int delay_ms = -1;
  };

  Image() = default;

  int width_ = 0;
  int height_ = 0;
  bool has_alpha_ = false;
  std::vector<Frame> frames_;

  friend class ImageDecoder;
};

}  // namespace ui
