#include "engine/flash/FlashKeyboard.h"

namespace engine {

std::string FlashKeyboard::Script() {
  // The emulator's elements appear after the page's markup (its polyfill
  // replaces <object> and <embed>), so a new one is offered the focus too.
  return R"JS((function () {
  var MOVIES = 'ruffle-object, ruffle-embed, ruffle-player';
  function offer() {
    if (!document.hasFocus()) return;
    var active = document.activeElement;
    if (active && active !== document.body && active !== document.documentElement) return;
    var movie = document.querySelector(MOVIES);
    if (movie) movie.focus({preventScroll: true});
  }
  window.addEventListener('focus', offer);
  new MutationObserver(function (changes) {
    for (var i = 0; i < changes.length; ++i)
      for (var j = 0; j < changes[i].addedNodes.length; ++j) {
        var node = changes[i].addedNodes[j];
        if (node.nodeType === 1 && node.matches(MOVIES)) return offer();
      }
  }).observe(document, {childList: true, subtree: true});
})();
)JS";
}

}  // namespace engine
