#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Flash's generic device fonts as the plug-in drew them. A movie names a
// device font by a font definition without glyphs; "_sans", "_serif" and
// "_typewriter" were the Windows faces Arial, Times New Roman and Courier
// New there, with the system's fallback drawing Chinese. The emulator draws
// these three with a built-in Latin font instead (Chinese draws nothing),
// while every other device font goes to the browser's own text rendering.
// So movies reach the emulator with those names replaced by the faces they
// stood for, which the engine's font aliases take to installed families:
// in their font definitions here, and where their scripts and texts name
// them (ScriptFontNames). Pure: bytes in, bytes out.
class SwfFontNames {
 public:
  // |swf| with its generic fonts renamed, uncompressed (FWS);
  // nothing when there is none, or the bytes are no movie this can read
  // (LZMA-compressed, damaged), so they pass as they came.
  static std::optional<std::string> Rewrite(std::string_view swf);

  // The face the plug-in drew generic font |name| with; empty for any other
  // name. Trailing NULs (as some authoring tools write) do not count.
  static std::string_view FaceFor(std::string_view name);
};

}  // namespace engine
