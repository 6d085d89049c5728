/*
 * Remembers which movie origins each web view was served, keyed by the view's address, and forgets
 * them when the view is destroyed.
 */
#include "engine/flash/FlashNet.h"

namespace engine {

FlashMovieSites::~FlashMovieSites() {
  for (auto& [view, sites] : sites_) g_object_weak_unref(G_OBJECT(view), &FlashMovieSites::OnViewGone, this);
}

void FlashMovieSites::Add(WebKitWebView* view, const std::string& origin) {
  if (!view) return;
  auto [entry, added] = sites_.try_emplace(view);
  // One weak reference per key, however many origins follow, to match the destructor's single
  // unref per view.
  if (added) g_object_weak_ref(G_OBJECT(view), &FlashMovieSites::OnViewGone, this);
  entry->second.insert(origin);
}

bool FlashMovieSites::Has(WebKitWebView* view, const std::string& origin) const {
  auto entry = sites_.find(view);
  return entry != sites_.end() && entry->second.count(origin) > 0;
}

void FlashMovieSites::OnViewGone(gpointer self, GObject* view) {
  static_cast<FlashMovieSites*>(self)->sites_.erase(reinterpret_cast<WebKitWebView*>(view));
}

}  // namespace engine
