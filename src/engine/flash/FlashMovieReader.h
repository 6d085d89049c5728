#pragma once

#include <gio/gio.h>

#include <functional>

namespace engine {

// Reads a movie whole, up to the size a movie's fonts are renamed at, and
// gives it generic device fonts under the names the plug-in drew them with
// (SwfFontNames), off the UI thread: a large compressed movie takes a while
// to inflate. A larger movie is passed on as it streams, unchanged.
class FlashMovieReader {
 public:
  static constexpr gsize kMaxRewriteSize = 64 * 1024 * 1024;

  // Calls |done| with the movie (|movie| set) or with the stream to answer
  // with (|rest| set: a larger movie or a failed read, what was read still
  // in its buffer). UI thread.
  using Done = std::function<void(GBytes* movie, GInputStream* rest)>;
  static void Read(GBufferedInputStream* stream, GCancellable* cancellable, Done done);
};

}  // namespace engine
