#pragma once

#include <string>
#include <string_view>

namespace engine {

// Flash's generic device fonts named by a movie's scripts and texts rather
// than by its font definitions: TextFormat.font = "_sans", new TextFormat
// ("_serif"), <font face="_typewriter"> in HTML text, AVM1 and AVM2 alike.
// The emulator draws those names with its built-in Latin font, so the
// strings of a movie's code (AVM1 constant pools and pushed strings, AVM2
// string constants) and its fields' HTML text get them replaced by faces
// the engine's font aliases take to the system's families. The faces are as
// long as the names they replace, so no length, offset or branch of the
// code moves. Pure: tag bodies are edited in place.
class ScriptFontNames {
 public:
  // Renames the generic fonts in the body of a tag of type |code| (DoAction,
  // DoInitAction, DefineButton2, DoABC, DefineEditText); true when anything
  // changed. Tags of other types, and damaged ones, stay as they are.
  static bool RenameInTag(unsigned code, std::string& body);

  // Renames the generic fonts standing as names in |text| (the whole of it,
  // or delimited by anything but letters, digits and "_"); true when any
  // did.
  static bool RenameInText(char* text, size_t size);

  // The face of the same length that stands for generic font |name|; empty
  // for any other name.
  static std::string_view FaceFor(std::string_view name);
};

}  // namespace engine
