#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/WeakCallback.h"
#include "skin/controls/ControlHost.h"
#include "skin/values/Geometry.h"

namespace ui {

class Control;

// A toolkit window: the values its layout document configured, the tree of
// controls it shows, and the tables controls look things up in (names,
// classes, option groups).
//
// This part holds data only and works without a native window, which is how
// the layout tool and the global resource document use it. Native windows,
// painting and input build on top of it.
//
// Every method runs on the UI thread.
class Window : public ControlHost, public base::SupportWeakCallback {
 public:
  // The shadow image used until "shadowimage" replaces it.
  static constexpr char16_t kDefaultShadowImage[] =
      u"file='../public/bk/bk_shadow.png' corner='30,30,30,30'";
  // Shadow margins until "shadowcorner" replaces them.
  static constexpr Rect kDefaultShadowCorner{14, 14, 14, 14};

  Window();
  ~Window() override;

  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Window hooks.
  // Skin folder and layout file of the window's document; the document path
  // is the resource path followed by the layout file.
  virtual std::u16string GetSkinFolder() const { return {}; }
  virtual std::u16string GetSkinFile() const { return {}; }
  // Makes a control for an element name the control table does not know.
  // The caller owns the result; nullptr skips the element.
  virtual Control* CreateControl(const std::u16string& element_name);

  // Whether the native window exists. Window root attributes of a layout are
  // applied only then; a window without one (the global resource document)
  // takes none. The layout tool marks its headless window as having one.
  bool HasSystemWindow() const { return has_system_window_; }
  void SetHasSystemWindow(bool has) { has_system_window_ = has; }

  // Values from the layout's "Window" root. Sizes are stored with the shadow
  // margins that were in effect when they were set.
  //
  // "size": width and height plus the current shadow margins.
  void SetInitSize(int cx, int cy);
  Size GetInitSize() const { return init_size_; }
  // "heightpercent": height from a fraction of the work area's height, width
  // kept, both limited by the non-zero minimum and maximum, margins added.
  void SetHeightPercent(double fraction);
  // "mininfo"/"maxinfo": 0 means no limit; a non-zero value gets the current
  // margins of its direction added.
  void SetMinInfo(int cx, int cy);
  Size GetMinInfo() const { return min_info_; }
  void SetMaxInfo(int cx, int cy);
  Size GetMaxInfo() const { return max_info_; }
  // "sizebox": widths of the sizing zones at each edge.
  void SetSizeBox(const Rect& rect) { size_box_ = rect; }
  const Rect& GetSizeBox() const { return size_box_; }
  // "caption": left inset, top inset, right inset, bottom edge from the top.
  void SetCaptionRect(const Rect& rect) { caption_ = rect; }
  const Rect& GetCaptionRect() const { return caption_; }
  // "roundcorner": the corner ellipse of the window region.
  void SetRoundCorner(int cx, int cy) { round_corner_ = Size{cx, cy}; }
  Size GetRoundCorner() const { return round_corner_; }
  // "alphafixcorner" / "custom_shadow".
  void SetAlphaFixCorner(const Rect& rect) { alpha_fix_corner_ = rect; }
  const Rect& GetAlphaFixCorner() const { return alpha_fix_corner_; }
  // "shadowattached".
  void SetShadowAttached(bool attached) { shadow_attached_ = attached; }
  bool IsShadowAttached() const { return shadow_attached_; }
  // "shadowimage"; also turns off the default-shadow extras.
  void SetShadowImage(const std::u16string& image);
  const std::u16string& GetShadowImage() const { return shadow_image_; }
  bool IsDefaultShadow() const { return default_shadow_; }
  // "shadowcorner": sets the current margins and the kept copy that a
  // maximised window returns to on restore.
  void SetShadowCorner(const Rect& margins);
  const Rect& GetShadowCorner() const { return shadow_corner_; }
  const Rect& GetShadowCornerGiven() const { return shadow_corner_given_; }
  // The margins sizes get added right now: the shadow margins while the
  // shadow is attached, otherwise none.
  Rect GetShadowMarginsInEffect() const;
  // The title ("textid"); the native window shows it when it has one.
  void SetTitle(const std::u16string& title) { title_ = title; }
  const std::u16string& GetTitle() const { return title_; }
  // Whether the native window is drawn as one per-pixel-alpha bitmap.
  void SetLayered(bool layered) { layered_ = layered; }
  bool IsLayered() const { return layered_; }

  // Height of the work area "heightpercent" measures against. The native
  // window asks its monitor; a window without one has no work area.
  virtual int GetWorkAreaHeight() const { return 0; }

  // The skin folder with a "/" appended when it has no trailing separator.
  void SetResourcePath(const std::u16string& skin_folder);

  // The window's class table: "Class" elements of a "Window" document.
  // A later class of the same name replaces the earlier one.
  void AddClass(const std::u16string& name, const std::u16string& attributes);

  // The root control, owned by the window once attached.
  void SetRoot(std::unique_ptr<Control> root);
  Control* GetRoot() const { return root_.get(); }
  std::unique_ptr<Control> ReleaseRoot();

  // Named controls, for lookups and event receivers. The first control
  // registered under a name keeps it until it leaves the window.
  void AddNamedControl(const std::u16string& name, Control* control);

  // ControlHost methods (headless answers; the native window refines them):
  void Invalidate(const Rect& rect) override;
  void NeedArrange() override;
  bool SetTimer(Control* control, int timer_id, int interval_ms) override;
  void KillTimer(Control* control, int timer_id) override;
  void SetFocus(Control* control) override;
  Control* GetFocus() const override { return focus_; }
  void SetCapture(Control* control) override { capture_ = control; }
  void ReleaseCapture() override { capture_ = nullptr; }
  Control* GetCapture() const override { return capture_; }
  Control* FindControl(const std::u16string& name) override;
  std::u16string GetWindowClass(const std::u16string& name) const override;
  std::u16string GetResourcePath() const override { return resource_path_; }
  void AddOptionToGroup(const std::u16string& group, Control* option) override;
  void RemoveOptionFromGroup(const std::u16string& group, Control* option) override;
  std::vector<Control*> GetOptionGroup(const std::u16string& group) const override;
  void OnControlDetached(Control* control) override;

 protected:
  bool arrange_needed() const { return arrange_needed_; }
  void set_arrange_needed(bool needed) { arrange_needed_ = needed; }

 private:
  bool has_system_window_ = false;
  bool layered_ = true;

  Size init_size_;
  Size min_info_;
  Size max_info_;
  Rect size_box_;
  Rect caption_;
  Size round_corner_;
  Rect alpha_fix_corner_;
  bool shadow_attached_ = true;
  std::u16string shadow_image_ = kDefaultShadowImage;
  bool default_shadow_ = true;
  Rect shadow_corner_ = kDefaultShadowCorner;
  Rect shadow_corner_given_ = kDefaultShadowCorner;
  std::u16string title_;

  std::u16string resource_path_;
  std::map<std::u16string, std::u16string> classes_;
  std::map<std::u16string, Control*> named_controls_;
  std::map<std::u16string, std::vector<Control*>> option_groups_;

  // Non-owning; cleared when the control leaves the window.
  Control* focus_ = nullptr;
  Control* capture_ = nullptr;
  bool arrange_needed_ = false;

  // Declared last so that the tree goes first, while the tables its
  // controls report to on detaching still exist.
  std::unique_ptr<Control> root_;
};

}  // namespace ui
