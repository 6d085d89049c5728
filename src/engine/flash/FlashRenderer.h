#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace engine {

// Which of the emulator's renderers draws the movies. On a GPU its WebGL
// renderer costs the CPU little. Without one, WebGL runs on Mesa's software
// GL, whose drawing threads took five times the CPU of the whole game with
// the canvas renderer (docs/benchmarks.md); the canvas renderer tints device
// text with canvas filters, which this engine draws only when they are
// turned on (otherwise the text stays white whatever its colour).
class FlashRenderer {
 public:
  FlashRenderer() = default;

  // The renderer for a machine whose pages are |composited| on a GPU, or
  // the one |asked| names ("webgl", "canvas"; empty: the machine's).
  static FlashRenderer Choose(bool composited, const std::string& asked);

  // The emulator's name for it (its preferredRenderer).
  const char* name() const;
  // Turns on in |settings| what the renderer draws with.
  void Prepare(WebKitSettings* settings) const;

 private:
  enum class Kind { kWebGl, kCanvas };

  explicit FlashRenderer(Kind kind) : kind_(kind) {}

  Kind kind_ = Kind::kWebGl;
};

}  // namespace engine
