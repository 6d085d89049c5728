/*
 * Decodes an image file with gdk-pixbuf into Cairo surfaces, one per frame, trying enlarged
 * versions of the file before the plain one. Image::Decode picks the file; ImageDecoder::Decode
 * opens it and takes the still or the animated path. Both paths store frames through AddFrame,
 * which copies the pixels, so the surfaces don't depend on the animation object once it is
 * released. SetScale runs last, because it divides the width and height that decoding has set.
 */
#include "skin/resources/Image.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace ui {

namespace {

// Steps through an animation at most this often while looking for the
// point where its frame sequence repeats.
constexpr size_t kMaxAnimationSteps = 512;

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
using AnimationPtr = std::unique_ptr<GdkPixbufAnimation, ObjectUnref>;
using IterPtr = std::unique_ptr<GdkPixbufAnimationIter, ObjectUnref>;

// Cairo wants premultiplied native-endian ARGB32; gdk-pixbuf gives RGB(A)
// bytes.
cairo_surface_t* ToSurface(GdkPixbuf* pixbuf) {
  int width = gdk_pixbuf_get_width(pixbuf);
  int height = gdk_pixbuf_get_height(pixbuf);
  int channels = gdk_pixbuf_get_n_channels(pixbuf);
  int src_stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* src = gdk_pixbuf_read_pixels(pixbuf);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  // A failed surface is returned in its error state; it has no pixel data, so the loop below must
  // not run.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return surface;
  cairo_surface_flush(surface);
  unsigned char* dst = cairo_image_surface_get_data(surface);
  int dst_stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y) {
    const guchar* s = src + static_cast<size_t>(y) * src_stride;
    uint32_t* d = reinterpret_cast<uint32_t*>(dst + static_cast<size_t>(y) * dst_stride);
    for (int x = 0; x < width; ++x, s += channels) {
      uint32_t a = channels == 4 ? s[3] : 255;
      // Adding 127 rounds the division to the nearest value: 200 at alpha 128 gives (25600 + 127)
      // / 255 = 100. At alpha 255 a channel keeps its value.
      uint32_t r = (s[0] * a + 127) / 255;
      uint32_t g = (s[1] * a + 127) / 255;
      uint32_t b = (s[2] * a + 127) / 255;
      d[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  cairo_surface_mark_dirty(surface);
  return surface;
}

uint64_t HashFrame(GdkPixbuf* pixbuf, int delay) {
  // The delay seeds the hash, so frames with equal pixels but different delays count as different.
  uint64_t h = 1469598103934665603ull ^ static_cast<uint32_t>(delay);
  // Only the pixel bytes of a row are hashed; the stride can include padding, which could make
  // equal frames differ.
  int row_bytes = gdk_pixbuf_get_width(pixbuf) * gdk_pixbuf_get_n_channels(pixbuf);
  int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
  for (int y = 0; y < gdk_pixbuf_get_height(pixbuf); ++y) {
    const guchar* row = pixels + static_cast<size_t>(y) * stride;
    for (int x = 0; x < row_bytes; ++x) h = (h ^ row[x]) * 1099511628211ull;
  }
  return h;
}

// The shortest p with hashes[i] == hashes[i + p] over two full periods,
// once the sequence is exactly two periods long; 0 when not (yet) found.
size_t FindPeriod(const std::vector<uint64_t>& hashes) {
  if (hashes.size() % 2 != 0) return 0;
  size_t p = hashes.size() / 2;
  // For A B A B, the call at two hashes fails on A against B; the call at four matches both pairs
  // and returns 2.
  for (size_t i = 0; i < p; ++i) {
    if (hashes[i] != hashes[i + p]) return 0;
  }
  return p;
}

}  // namespace

class ImageDecoder {
 public:
  static std::unique_ptr<Image> Decode(const std::string& path);
  // The surfaces draw |scale| device pixels per window pixel.
  static void SetScale(Image& image, int scale);

 private:
  static void AddFrame(Image& image, GdkPixbuf* pixbuf, int delay) {
    image.frames_.push_back(Image::Frame{std::unique_ptr<cairo_surface_t, Image::SurfaceFree>(ToSurface(pixbuf)), delay});
  }
  static void ReadFrames(Image& image, GdkPixbufAnimation* animation);
};

// gdk-pixbuf hides the frame list of an animation behind a clock-driven
// iterator. Stepping the clock by each frame's delay visits the frames in
// order; the sequence repeats once the animation loops, which the frame
// hashes reveal, and a negative delay marks the last frame of a finite one.
void ImageDecoder::ReadFrames(Image& image, GdkPixbufAnimation* animation) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GTimeVal clock = {0, 0};
  IterPtr iter(gdk_pixbuf_animation_get_iter(animation, &clock));
  std::vector<uint64_t> hashes;
  // A loop has to be seen twice, so the longest one found within 512 steps has 256 frames; without
  // a match the frames read so far are all kept.
  for (size_t step = 0; step < kMaxAnimationSteps; ++step) {
    GdkPixbuf* pixbuf = gdk_pixbuf_animation_iter_get_pixbuf(iter.get());
    if (!pixbuf) break;
    int delay = gdk_pixbuf_animation_iter_get_delay_time(iter.get());
    hashes.push_back(HashFrame(pixbuf, delay));
    AddFrame(image, pixbuf, delay);
    if (delay < 0) break;
    if (size_t period = FindPeriod(hashes)) {
      // The second pass served only to prove the loop; dropping it leaves one pass and frees the
      // extra surfaces.
      image.frames_.resize(period);
      break;
    }
    // The clock is advanced in microseconds, while the delay is in milliseconds. A delay of 0
    // still moves it by 1 ms, as otherwise the iterator would see no time pass.
    g_time_val_add(&clock, static_cast<glong>(std::max(delay, 1)) * 1000);
    gdk_pixbuf_animation_iter_advance(iter.get(), &clock);
  }
  G_GNUC_END_IGNORE_DEPRECATIONS
}

std::unique_ptr<Image> ImageDecoder::Decode(const std::string& path) {
  GError* error = nullptr;
  AnimationPtr animation(gdk_pixbuf_animation_new_from_file(path.c_str(), &error));
  if (error) g_error_free(error);
  if (!animation) return nullptr;
  std::unique_ptr<Image> image(new Image());
  if (gdk_pixbuf_animation_is_static_image(animation.get())) {
    GdkPixbuf* pixbuf = gdk_pixbuf_animation_get_static_image(animation.get());
    if (!pixbuf) return nullptr;
    AddFrame(*image, pixbuf, -1);
    image->has_alpha_ = gdk_pixbuf_get_has_alpha(pixbuf);
  } else {
    ReadFrames(*image, animation.get());
    if (image->frames_.empty()) return nullptr;
    GdkPixbuf* first = gdk_pixbuf_animation_get_static_image(animation.get());
    image->has_alpha_ = first && gdk_pixbuf_get_has_alpha(first);
  }
  image->width_ = gdk_pixbuf_animation_get_width(animation.get());
  image->height_ = gdk_pixbuf_animation_get_height(animation.get());
  return image;
}

void ImageDecoder::SetScale(Image& image, int scale) {
  image.scale_ = scale;
  // This divides the stored size in place, so it must run once per image and with a nonzero scale:
  // 101 pixels at scale 2 become 50, and 1 pixel at scale 4 stays 1.
  image.width_ = std::max(1, image.width_ / scale);
  image.height_ = std::max(1, image.height_ / scale);
  for (Image::Frame& frame : image.frames_) cairo_surface_set_device_scale(frame.surface.get(), scale, scale);
}

std::string Image::ScaledPath(const std::string& path, int scale) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a folder name: "a.b/c" has no extension, so scale 2
  // gives "a.b/c@2x".
  const size_t stem_end = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? path.size() : dot;
  return path.substr(0, stem_end) + "@" + std::to_string(scale) + "x" + path.substr(stem_end);
}

std::unique_ptr<Image> Image::Decode(const std::string& path, int scale) {
  // Scale 3 tries "@3x", then "@2x"; a file that exists but fails to decode also falls through to
  // the next one. Scale 1 skips the loop.
  for (int s = scale; s >= 2; --s) {
    const std::string scaled = ScaledPath(path, s);
    if (!g_file_test(scaled.c_str(), G_FILE_TEST_IS_REGULAR)) continue;
    if (std::unique_ptr<Image> image = ImageDecoder::Decode(scaled)) {
      ImageDecoder::SetScale(*image, s);
      return image;
    }
  }
  return ImageDecoder::Decode(path);
}

}  // namespace ui
