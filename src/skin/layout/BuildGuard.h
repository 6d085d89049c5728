#pragma once

namespace ui {

// Bounds nested document builds. "Include" sources and child box files may
// lead back to a document that is being built; every nested build holds a
// guard, so such a chain ends after kMaxDepth levels, and the documents that
// one outermost build pulls in are limited to kMaxDocuments (a document
// including itself twice would otherwise double at every level).
//
// UI thread only: the counts are process-wide.
class BuildGuard {
 public:
  static constexpr int kMaxDepth = 16;
  static constexpr int kMaxDocuments = 1024;

  BuildGuard() = default;
  ~BuildGuard();
  BuildGuard(const BuildGuard&) = delete;
  BuildGuard& operator=(const BuildGuard&) = delete;

  // Enters one more level for building one document; false (and nothing
  // entered) when the depth or the document budget is used up.
  bool EnterDocument();
  // Enters one more level without counting a document.
  bool EnterLevel();

  // Levels entered right now.
  static int Depth();
  // True when no further document could be entered now: the depth or the
  // budget of the outermost build is used up.
  static bool Exhausted();

 private:
  bool Enter(bool counts_document);

  bool entered_ = false;
};

}  // namespace ui
