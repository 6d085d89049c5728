#include "skin/layout/BuildGuard.h"

namespace ui {

namespace {

int g_depth = 0;
int g_documents = 0;  // since the outermost level was entered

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
  if (g_depth == 0) g_documents = 0;
  if (g_depth >= kMaxDepth) return false;
  if (counts_document) {
    if (g_documents >= kMaxDocuments) return false;
    ++g_documents;
  }
  ++g_depth;
  entered_ = true;
  return true;
}

bool BuildGuard::Exhausted() {
  return g_depth >= kMaxDepth || (g_depth > 0 && g_documents >= kMaxDocuments);
}

int BuildGuard::Depth() {
  return g_depth;
}

}  // namespace ui
