#pragma once

// A decoded image: every frame as a Cairo image surface (premultiplied
// ARGB32, ready to paint) with its delay. Still images have one frame.
//
// On a scaled desktop a larger version of the file beside it, "name@2x.png"
// for "name.png", is decoded instead when there is one: its surfaces carry
// the scale as their device scale, so the image keeps the size (and the
// nine-grid and source rectangles) of the plain file and draws sharp.

#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

namespace ui {

class Image {
 public:
  // Decodes |path| (UTF-8, a file system path) with gdk-pixbuf, or its
  // version for |scale| (the largest of "@Nx" for N = |scale| down to 2);
  // nullptr when neither can be decoded.
  static std::unique_ptr<Image> Decode(const std::string& path, int scale = 1);
  // The file a scaled version of |path| would have: "a/b@2x.png" for
  // "a/b.png" and 2.
  static std::string ScaledPath(const std::string& path, int scale);

  // In window pixels (those of the plain file).
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Device pixels per window pixel of the decoded file: 1, or the N of its
  // "@Nx".
  int Scale() const { return scale_; }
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
  int scale_ = 1;
  bool has_alpha_ = false;
  std::vector<Frame> frames_;

  friend class ImageDecoder;
};

}  // namespace ui
