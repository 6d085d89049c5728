#include "engine/flash/FlashRenderer.h"

#include "engine/EngineLog.h"

namespace engine {
namespace {

constexpr const char* kCanvasFilters = "CanvasFilters";

// The engine's canvas filters feature, or null in a build without it. The
// list is the engine's own and lives as long as the library.
WebKitFeature* CanvasFilters() {
  static WebKitFeature* feature = [] {
    WebKitFeatureList* features = webkit_settings_get_all_features();
    WebKitFeature* found = nullptr;
    for (gsize i = 0; i < webkit_feature_list_get_length(features) && !found; ++i) {
      WebKitFeature* candidate = webkit_feature_list_get(features, i);
      if (g_strcmp0(webkit_feature_get_identifier(candidate), kCanvasFilters) == 0)
        found = webkit_feature_ref(candidate);
    }
    webkit_feature_list_unref(features);
    return found;
  }();
  return feature;
}

}  // namespace

FlashRenderer FlashRenderer::Choose(bool composited, const std::string& asked) {
  if (asked == "webgl") return FlashRenderer(Kind::kWebGl);
  bool canvas = asked == "canvas" || !composited;
  if (canvas && !CanvasFilters()) {
    LogEngine("WARNING", "The engine has no canvas filters: Flash movies are drawn with WebGL");
    canvas = false;
  }
  return FlashRenderer(canvas ? Kind::kCanvas : Kind::kWebGl);
}

const char* FlashRenderer::name() const {
  return kind_ == Kind::kCanvas ? "canvas" : "webgl";
}

void FlashRenderer::Prepare(WebKitSettings* settings) const {
  if (kind_ == Kind::kCanvas) webkit_settings_set_feature_enabled(settings, CanvasFilters(), TRUE);
}

}  // namespace engine
