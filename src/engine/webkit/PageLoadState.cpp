#include "engine/webkit/PageLoadState.h"

namespace engine {

void PageLoadState::Committed(const std::string& uri) {
  committed_ = true;
  if (!uri.empty()) address_ = uri;
}

bool PageLoadState::Finished() {
  bool had_committed = committed_;
  committed_ = false;
  return had_committed;
}

void PageLoadState::AddressChanged(const std::string& uri, bool loading) {
  // The address of a load that has not committed yet is kept only while
  // there is no other.
  bool provisional = loading && !committed_;
  if (!provisional || address_.empty()) address_ = uri;
}

bool PageLoadState::CursorChanged(int cursor) {
  if (cursor == cursor_) return false;
  cursor_ = cursor;
  return true;
}

}  // namespace engine
