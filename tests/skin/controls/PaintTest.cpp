// Painting into an image surface, checked by sampling a few pixels.
#include <gtest/gtest.h>

#include <cairo.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "platform/Text.h"
#include "skin/controls/Box.h"
#include "skin/controls/CircleProgress.h"
#include "skin/controls/FadeAnimation.h"
#include "skin/controls/Label.h"
#include "skin/controls/Progress.h"
#include "skin/resources/GlobalManager.h"
#include "skin/resources/Image.h"
#include "skin/controls/Render.h"
#include "skin/values/ImageAttribute.h"
#include "skin/controls/FakeHost.h"

namespace ui {
namespace {

// These are opaque, so premultiplying leaves them unchanged and they can be compared with Pixel
// directly.
constexpr Color kRed = 0xFFFF0000;
constexpr Color kBlue = 0xFF0000FF;
constexpr Color kWhite = 0xFFFFFFFF;

// Each test gets its own 100 x 60 surface, which Cairo starts out fully transparent, so a pixel
// nothing has painted reads 0.
class PaintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GlobalManager::Startup(u"", u"", u"");
    GlobalManager::AddColor(u"red", kRed);
    GlobalManager::AddColor(u"blue", kBlue);
    GlobalManager::AddColor(u"white", kWhite);
    // The name the manager uses for text without a colour of its own; opaque black lets the label
    // test find glyphs by their alpha.
    GlobalManager::AddColor(u"textdefaultcolor", 0xFF000000);
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 60);
    cr_ = cairo_create(surface_);
  }
  void TearDown() override {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }

  // Lays the control out, then paints it with the whole surface as the dirty area. Nothing is
  // cleared first, so a second call draws over the first; tests that need an empty surface clear
  // it themselves. The flush has to come before Pixel reads the memory directly.
  void Paint(Control& control, const Rect& rect) {
    control.SetPos(rect);
    control.Paint(cr_, Rect{0, 0, 100, 60});
    cairo_surface_flush(surface_);
  }

  // ARGB of one pixel (premultiplied, as Cairo stores it).
  Color Pixel(int x, int y) const {
    // The stride is in bytes and each pixel takes four: with a stride of 400, pixel (30, 25)
    // starts at byte 25 * 400 + 30 * 4 = 10120.
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    return *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
  }

  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
};

TEST_F(PaintTest, BackgroundStateColourAndBorders) {
  Control control;
  control.ApplyAttributeList(
      u"bkcolor=\"red\" bordercolor=\"blue\" bordersize=\"2\" leftbordersize=\"5\" disabledcolor=\"white\"");
  // The control covers x 10 to 59 and y 10 to 39. The 5 wide left line therefore takes columns 10
  // to 14, and x = 14 is its last one. Row 11 would be blue if bordersize="2" still drew a line
  // along the top.
  Paint(control, Rect{10, 10, 60, 40});
  EXPECT_EQ(Pixel(5, 5), 0u);          // outside
  EXPECT_EQ(Pixel(30, 25), kRed);      // inside
  EXPECT_EQ(Pixel(14, 25), kBlue);     // the left line, 5 wide
  EXPECT_EQ(Pixel(30, 11), kRed);      // only the per-side line is drawn
  // The disabled colour is opaque, so it hides the red left from the first paint.
  control.SetEnabled(false);
  Paint(control, Rect{10, 10, 60, 40});
  EXPECT_EQ(Pixel(30, 25), kWhite);
}

TEST_F(PaintTest, GradientAlphaAndRenderOffset) {
  Control control;
  control.ApplyAttributeList(u"bkcolor=\"red\" bkcolor1=\"blue\"");
  Paint(control, Rect{0, 0, 100, 60});
  // The gradient runs from top to bottom. The samples lie one row in from each end, where a little
  // of the other colour is already mixed in, so they are held to a lower bound: row 1 is about 2.5
  // % down, which leaves red near 249, above 0xE0 (224).
  EXPECT_GT((Pixel(50, 1) >> 16) & 0xFF, 0xE0u);
  EXPECT_GT(Pixel(50, 58) & 0xFF, 0xE0u);

  Control half;
  half.ApplyAttributeList(u"bkcolor=\"blue\" alpha=\"128\" renderoffset=\"10,0\"");
  // Wipes the gradient, whose opaque pixels would otherwise hide the alpha of the next control.
  // The operator must go back to OVER, or the control's own painting would clear as well.
  cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr_);
  cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
  // The offset moves the painting but not the position: columns 0 to 19 are drawn at 10 to 29. So
  // x = 5 stays empty and x = 25 is covered; the tolerance of 2 allows for rounding.
  Paint(half, Rect{0, 0, 20, 20});
  EXPECT_EQ(Pixel(5, 5), 0u);
  EXPECT_NEAR(static_cast<int>(Pixel(25, 5) >> 24), 128, 2);
}

TEST_F(PaintTest, ProgressFillsItsShareOfTheBar) {
  Progress progress;
  // The blank before the colour name must not keep it from being found. A value of 25 in 0 to 100
  // fills 25 of the 100 columns, so x = 20 is inside and x = 30 outside.
  progress.ApplyAttributeList(u"progresscolor=\" red\" min=\"0\" max=\"100\" value=\"25\"");
  Paint(progress, Rect{0, 0, 100, 10});
  EXPECT_EQ(Pixel(20, 5), kRed);
  EXPECT_EQ(Pixel(30, 5), 0u);
  Progress vertical;
  vertical.ApplyAttributeList(u"hor=\"false\" progresscolor=\"blue\" value=\"50\"");
  // A vertical bar fills from the bottom: half of the 40 rows from 20 to 59 is 40 to 59, which
  // holds y = 55 but not y = 25.
  Paint(vertical, Rect{0, 20, 10, 60});
  EXPECT_EQ(Pixel(5, 55), kBlue);
  EXPECT_EQ(Pixel(5, 25), 0u);
}

TEST_F(PaintTest, LabelTextLandsWhereItsAlignmentPutsIt) {
  // Counts the pixels in columns left up to, but not including, right whose alpha is above one
  // half. This ignores the faint antialiased edges of glyphs, and the label has no background that
  // could be counted by mistake.
  auto dark_pixels = [this](int left, int right) {
    int count = 0;
    for (int y = 0; y < 60; ++y) {
      for (int x = left; x < right; ++x) count += (Pixel(x, y) >> 24) > 0x80 ? 1 : 0;
    }
    return count;
  };
  Label right;
  right.ApplyAttributeList(u"text=\"WWW\" align=\"right\" width=\"stretch\" height=\"stretch\"");
  Paint(right, Rect{0, 0, 100, 60});
  EXPECT_EQ(dark_pixels(0, 50), 0);
  EXPECT_GT(dark_pixels(50, 100), 10);
}

TEST_F(PaintTest, NineGridImageKeepsItsCorners) {
  // A 10 x 10 image: red frame 2 pixels wide round a blue middle.
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "kestrune_nine_grid.png";
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 10, 10);
  cairo_t* icr = cairo_create(image);
  cairo_set_source_rgb(icr, 1, 0, 0);
  cairo_paint(icr);
  cairo_set_source_rgb(icr, 0, 0, 1);
  cairo_rectangle(icr, 2, 2, 6, 6);
  cairo_fill(icr);
  cairo_destroy(icr);
  ASSERT_EQ(cairo_surface_write_to_png(image, file.c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(image);

  Control control;
  control.SetBkImage(u"file='" + platform::FromUtf8(file.string()) + u"' corner='2,2,2,2'");
  // The corners keep their 2 x 2 size, the edges stretch one way only and the middle grows from 6
  // x 6 to 46 x 46. Pixel (3, 3) tells this from plain scaling, which would widen the frame
  // fivefold to 10 pixels and paint it red.
  Paint(control, Rect{0, 0, 50, 50});
  EXPECT_EQ(Pixel(1, 1), kRed);
  EXPECT_EQ(Pixel(1, 25), kRed);
  EXPECT_EQ(Pixel(25, 25), kBlue);
  EXPECT_EQ(Pixel(3, 3), kBlue);
  EXPECT_EQ(Pixel(48, 48), kRed);

  // "dest" places the image inside the control; a missing file paints nothing.
  Control placed;
  placed.SetBkImage(u"file='" + platform::FromUtf8(file.string()) + u"' dest='60,0,70,10'");
  // The surface still holds the first image, but only up to column 49, so the samples at 60 and 65
  // come from this paint. The 10 x 10 target matches the image, which is drawn at its own size.
  Paint(placed, Rect{0, 0, 100, 60});
  EXPECT_EQ(Pixel(60, 0), kRed);
  EXPECT_EQ(Pixel(65, 5), kBlue);
  Control missing;
  missing.SetBkImage(u"/nonexistent/kestrune.png");
  Paint(missing, Rect{0, 0, 100, 60});
  EXPECT_EQ(missing.GetBkImage(), u"");
  std::filesystem::remove(file);
}

// A nine-grid image drawn on a desktop scaled to 200 %: its "@2x" file fills
// the device pixels one to one, corners included, so a line one device pixel
// wide (green, only in the larger file) stays one pixel wide and sharp.
TEST_F(PaintTest, ScaledImageDrawsItsLargerFileSharp) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  // The picture's geometry grows with scale, so at 2 the file is 20 x 20 with a frame of 4. The
  // green line is left at one pixel, the detail that any resampling would blur.
  auto write = [](const std::filesystem::path& file, int scale, bool green_line) {
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 10 * scale, 10 * scale);
    cairo_t* icr = cairo_create(image);
    cairo_set_source_rgb(icr, 1, 0, 0);
    cairo_paint(icr);
    cairo_set_source_rgb(icr, 0, 0, 1);
    cairo_rectangle(icr, 2 * scale, 2 * scale, 6 * scale, 6 * scale);
    cairo_fill(icr);
    if (green_line) {
      cairo_set_source_rgb(icr, 0, 1, 0);
      cairo_rectangle(icr, 0, 0, 1, 10 * scale);
      cairo_fill(icr);
    }
    cairo_destroy(icr);
    EXPECT_EQ(cairo_surface_write_to_png(image, file.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(image);
  };
  write(folder / "kestrune_scaled.png", 1, false);
  write(folder / "kestrune_scaled@2x.png", 2, true);
  // Decode is given the plain name and the scale, and finds the larger file beside it.
  std::unique_ptr<Image> image = Image::Decode((folder / "kestrune_scaled.png").string(), 2);
  ASSERT_NE(image, nullptr);

  cairo_surface_t* device = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 100);
  // With this scale the 50 x 50 target covers 100 x 100 device pixels, and a corner of 2 becomes 4
  // device pixels, just as many as the larger file has.
  cairo_surface_set_device_scale(device, 2, 2);
  cairo_t* cr = cairo_create(device);
  render::DrawImage(cr, *image, 0, Rect{0, 0, 50, 50}, ParseImageDescription(u"corner='2,2,2,2'"));
  cairo_destroy(cr);
  cairo_surface_flush(device);
  // The fixture's Pixel reads surface_, not this device surface, so the test needs a reader of its
  // own.
  auto pixel = [device](int x, int y) {
    const unsigned char* data = cairo_image_surface_get_data(device);
    return *reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(device) + x * 4);
  };
  constexpr Color kGreen = 0xFF00FF00;
  EXPECT_EQ(pixel(0, 0), kGreen);
  EXPECT_EQ(pixel(0, 50), kGreen);  // the left piece, stretched downwards only
  EXPECT_EQ(pixel(1, 50), kRed);
  // Red at 3 and blue at 4 put the frame's edge exactly on a pixel boundary; exact colours here
  // also rule out smoothing across it.
  EXPECT_EQ(pixel(3, 3), kRed);
  EXPECT_EQ(pixel(4, 4), kBlue);
  EXPECT_EQ(pixel(50, 50), kBlue);
  EXPECT_EQ(pixel(99, 99), kRed);
  cairo_surface_destroy(device);
  std::filesystem::remove(folder / "kestrune_scaled.png");
  std::filesystem::remove(folder / "kestrune_scaled@2x.png");
}

TEST_F(PaintTest, ExtremeNumbersPaintAsHeld) {
  // The widest ring range: 0 is half way, the right half is drawn.
  CircleProgress ring;
  // The range spans 4294967295, more than an int can hold, so a share worked out in int would
  // overflow. Computed wide, 0 lies 2147483648 above the minimum, which is half.
  ring.ApplyAttributeList(u"circular=\"true\" circlewidth=\"4\" fgcolor=\"red\" min=\"-2147483648\" "
                          u"max=\"2147483647\" value=\"0\"");
  Paint(ring, Rect{0, 0, 60, 60});
  EXPECT_EQ(Pixel(57, 30), kRed);
  EXPECT_NE(Pixel(2, 30), kRed);

  // Image rectangles beyond any screen are drawn clamped, not wrapped.
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "kestrune_extreme.png";
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
  cairo_t* icr = cairo_create(image);
  cairo_set_source_rgb(icr, 0, 0, 1);
  cairo_paint(icr);
  cairo_destroy(icr);
  ASSERT_EQ(cairo_surface_write_to_png(image, file.c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(image);
  const std::u16string name = platform::FromUtf8(file.string());
  // No pixel is checked for these; painting them has to come to an end without trouble. The first
  // dest is 4294967295 wide, beyond an int, and the last one has its right edge left of its left
  // edge.
  for (const char16_t* pairs : {u" dest='-2147483648,-2147483648,2147483647,2147483647'",
                                u" corner='2147483647,2147483647,-2147483648,-2147483648'",
                                u" corner='3,3,30,3'",  // wider than the image: cut to it
                                u" dest='2147483647,0,-2147483648,1' corner='-2147483648,0,2147483647,0'"}) {
    Control control;
    control.SetBkImage(u"file='" + name + u"'" + pairs);
    // Painted once at the limits of the position range and once in view, so the extreme image
    // numbers meet both extreme and ordinary control rectangles.
    control.SetPos(Rect{kMaxPosition - 100, -kMaxPosition, kMaxPosition, -kMaxPosition + 100});
    control.Paint(cr_, Rect{0, 0, 100, 60});
    Paint(control, Rect{0, 0, 50, 50});
  }
  std::filesystem::remove(file);
}

// Lets a whole fade elapse, then steps the control once: a fade's value
// moves only when its timer fires, so before that the start is painted.
void FinishFade(Control& control) {
  // The extra 10 ms puts the step past the end of the fade, so one OnTimer call finishes it
  // instead of leaving it just short.
  std::this_thread::sleep_for(std::chrono::milliseconds(FadeAnimation::kDurationMs + 10));
  control.OnTimer(Control::kFadeTimerId);
}

struct FadeCase {
  const char16_t* attributes;
  Point sample;  // a point the shown control paints red
};

TEST_F(PaintTest, FadedControlsAppearAndGoThroughTheirAnimation) {
  // For the sliding fades the sample lies near the side opposite the one the control enters from,
  // the part it reaches last: x = 55 of 10 to 59 when it comes from the left, x = 15 when it comes
  // from the right.
  const FadeCase cases[] = {
      {u"fadealpha=\"true\"", {30, 20}},
      {u"fadewidth=\"true\"", {30, 20}},
      {u"fadeheight=\"true\"", {30, 20}},
      {u"fadeinoutxfromleft=\"true\"", {55, 20}},
      {u"fadeinoutxfromright=\"true\"", {15, 20}},
      {u"fadeinoutyfromtop=\"true\"", {30, 35}},
      {u"fadeinoutyfrombottom=\"true\"", {30, 15}},
  };
  for (const FadeCase& c : cases) {
    SCOPED_TRACE(testing::Utf8(c.attributes));
    // A new host per case starts with no timers, so the counts below belong to this control alone.
    // It is declared before the control and so outlives it.
    testing::FakeHost host;
    host.on_screen = true;
    Control control;
    control.SetHost(&host);
    control.ApplyAttributeList(std::u16string(u"bkcolor=\"red\" visible=\"false\" ") + c.attributes);
    control.SetFadeVisible(true);
    // The control counts as visible from the start of the fade, even while it paints nothing.
    EXPECT_TRUE(control.IsVisible());
    EXPECT_EQ(host.timers.count({&control, Control::kFadeTimerId}), 1u);
    // The case before left its red on the surface, which would fail the check for an empty start.
    cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
    Paint(control, Rect{10, 10, 60, 40});
    EXPECT_EQ(Pixel(c.sample.x, c.sample.y), 0u) << "nothing shows at the start";
    FinishFade(control);
    Paint(control, Rect{10, 10, 60, 40});
    EXPECT_EQ(Pixel(c.sample.x, c.sample.y), kRed);
    // A finished fade has to give its timer back.
    EXPECT_EQ(host.timers.count({&control, Control::kFadeTimerId}), 0u);

    // Hiding keeps the control until its fade has run.
    control.SetFadeVisible(false);
    EXPECT_TRUE(control.IsVisible());
    FinishFade(control);
    EXPECT_FALSE(control.IsVisible());
  }
}

// Two ways to skip the fade: faded has one but its host is not on screen yet, and plain is on
// screen but has none. The empty timer list shows that neither started an animation, so no waiting
// is needed.
TEST_F(PaintTest, FadeVisibleIsImmediateOffScreenOrWithoutFades) {
  testing::FakeHost host;
  Control faded;
  faded.SetHost(&host);
  faded.ApplyAttributeList(u"fadealpha=\"true\" fadevisible=\"false\"");
  EXPECT_FALSE(faded.IsVisible());  // the window is not on screen
  host.on_screen = true;
  Control plain;
  plain.SetHost(&host);
  plain.SetFadeVisible(false);
  EXPECT_FALSE(plain.IsVisible());
  EXPECT_TRUE(host.timers.empty());

  // A fade under way ends where it was going when the control leaves.
  faded.SetFadeVisible(true);
  // The hide arrives while the fade in has barely begun. Removing the host then settles the
  // control on the last request, hidden, with no timer step.
  faded.SetFadeVisible(false);
  faded.SetHost(nullptr);
  EXPECT_FALSE(faded.IsVisible());
}

TEST_F(PaintTest, FadeHotBlendsTheHotLookInAndOut) {
  testing::FakeHost host;
  host.on_screen = true;
  Control control;
  control.SetHost(&host);
  control.ApplyAttributeList(u"normalcolor=\"red\" hotcolor=\"blue\" pushedcolor=\"white\" fadehot=\"true\"");
  struct Step {
    ControlState state;
    bool finish;  // let the fade run out before painting
    Color painted;
  };
  // The steps run in order on one control, each going on from the state the last one left. kHot
  // and kNormal come twice to show the same fade at its start and at its end.
  const Step steps[] = {
      {ControlState::kHot, false, kRed},      // the hot look starts from nothing
      {ControlState::kHot, true, kBlue},
      {ControlState::kNormal, false, kBlue},  // and goes out gradually
      {ControlState::kNormal, true, kRed},
      {ControlState::kPushed, false, kWhite},  // pressed shows at once
  };
  for (const Step& step : steps) {
    control.SetState(step.state);
    if (step.finish) FinishFade(control);
    // No clearing is needed between steps, because the opaque colours cover what was there.
    Paint(control, Rect{10, 10, 60, 40});
    EXPECT_EQ(Pixel(30, 20), step.painted) << static_cast<int>(step.state) << " " << step.finish;
  }
}

}  // namespace
}  // namespace ui
