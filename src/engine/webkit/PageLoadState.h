#pragma once

#include <string>

namespace engine {

// What a view's load signals leave behind: whether the main frame's current
// load has committed, the main frame's address and the cursor the page asked
// for last. The address is the last committed one (before the first commit,
// the one being loaded) and outlives the web process, which WebKit's own does
// not. UI thread.
class PageLoadState {
 public:
  void Started() { committed_ = false; }
  // The main frame committed |uri| (empty when WebKit does not know it).
  void Committed(const std::string& uri);
  // The load ended. True when it had committed: a load that failed before
  // it committed has no end.
  bool Finished();
  // The view's address became |uri| (not empty) while it was |loading|.
  void AddressChanged(const std::string& uri, bool loading);
  // True when |cursor| differs from the last one.
  bool CursorChanged(int cursor);

  const std::string& address() const { return address_; }

 private:
  bool committed_ = false;
  int cursor_ = -1;
  std::string address_;
};

}  // namespace engine
