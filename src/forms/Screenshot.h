#pragma once

#include <ctime>
#include <string>

#include "platform/window/WindowTypes.h"

namespace dor_eved {

// The game window's picture as the player keeps it: a PNG in the folder
// "Kestrune" of the player's pictures folder, named by the local date and
// time.
class Screenshot {
 public:
  // "2027-01-04_05-30-12.png"; a later |attempt| of the same second adds
  // "_2", "_3" … so an earlier picture is never overwritten.
  static std::u16string FileName(const std::tm& local_time, int attempt = 1);
  // The folder the pictures go to.
  static std::u16string Folder();
  // Saves what |window| shows; the file's path, or empty when it could not be
  // written.
  static std::u16string Save(platform::WindowHandle window);
};

}  // namespace dor_eved
