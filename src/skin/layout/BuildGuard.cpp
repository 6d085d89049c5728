/*
 * Keeps process-wide counters for the outermost running build and refuses further work once a
 * limit is hit. Enter resets them only when no level is held, so nested guards share one budget,
 * and the destructor gives back just the level its own guard took. A spent reason outlives its
 * build, until the next outermost entry clears it.
 */
#include "skin/layout/BuildGuard.h"

namespace ui {

namespace {

// Counted since the outermost level was entered.
int g_depth = 0;
int g_documents = 0;
size_t g_controls = 0;
size_t g_reactions = 0;
std::u16string_view g_spent_reason;

bool Spend(std::u16string_view reason) {
  g_spent_reason = reason;
  return false;
}

}  // namespace

BuildGuard::~BuildGuard() {
  if (entered_) --g_depth;
}

bool BuildGuard::EnterDocument() {
  return Enter(true);
}

bool BuildGuard::EnterLevel() {
  return Enter(false);
}

bool BuildGuard::Enter(bool counts_document) {
  if (entered_) return true;
  if (g_depth == 0) {
    g_documents = 0;
    g_controls = 0;
    g_reactions = 0;
    g_spent_reason = {};
  }
  if (g_depth >= kMaxDepth || Spent()) return false;
  if (counts_document) {
    if (g_documents >= kMaxDocuments) return false;
    ++g_documents;
  }
  ++g_depth;
  entered_ = true;
  return true;
}

bool BuildGuard::Exhausted() {
  return g_depth >= kMaxDepth || (g_depth > 0 && (g_documents >= kMaxDocuments || Spent()));
}

int BuildGuard::Depth() {
  return g_depth;
}

bool BuildGuard::CountControl() {
  if (g_depth == 0) return true;
  if (Spent()) return false;
  if (g_controls >= kMaxControls) return Spend(kTooManyControls);
  ++g_controls;
  return true;
}

bool BuildGuard::CountReactions(size_t count) {
  if (g_depth == 0) return true;
  if (Spent()) return false;
  // Subtracting from the limit cannot wrap, as g_reactions stays at or below kMaxReactions, while
  // adding a huge |count| could. With 99990 counted, 10 more pass and 11 spend the build.
  if (count > kMaxReactions - g_reactions) return Spend(kTooManyReactions);
  g_reactions += count;
  return true;
}

bool BuildGuard::Spent() {
  return !g_spent_reason.empty();
}

std::u16string_view BuildGuard::SpentReason() {
  return g_spent_reason;
}

}  // namespace ui
