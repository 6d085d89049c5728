#pragma once

#include <cstddef>
#include <string_view>

namespace ui {

// Bounds nested document builds. "Include" sources and child box files may
// lead back to a document that is being built; every nested build holds a
// guard, so such a chain ends after kMaxDepth levels, and the documents that
// one outermost build pulls in are limited to kMaxDocuments (a document
// including itself twice would otherwise double at every level).
//
// The controls and event reactions one outermost build makes are limited as
// well, far above any real window: a small file could otherwise ask for
// millions of them ("Include" counts, event types times receivers). Once
// either budget is spent the build is abandoned: every level returns nothing.
//
// UI thread only: the counts are process-wide.
class BuildGuard {
 public:
  static constexpr int kMaxDepth = 16;
  static constexpr int kMaxDocuments = 1024;
  static constexpr size_t kMaxControls = 100000;
  static constexpr size_t kMaxReactions = 100000;

  // Why a build was abandoned, for reports.
  static constexpr std::u16string_view kTooManyControls = u"Too many controls";
  static constexpr std::u16string_view kTooManyReactions = u"Too many event reactions";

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

  // Count one more control / |count| more reactions of the current build;
  // false (and the build spent) when that goes over the budget. Outside any
  // build nothing is counted.
  static bool CountControl();
  static bool CountReactions(size_t count);
  // The control or reaction budget of the current build is spent: the
  // build is to be abandoned.
  static bool Spent();
  // Empty unless the current or the last build was abandoned.
  static std::u16string_view SpentReason();

 private:
  bool Enter(bool counts_document);

  bool entered_ = false;
};

}  // namespace ui
