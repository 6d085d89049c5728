#include "engine/flash/FlashKeyboard.h"

namespace engine {

std::string FlashKeyboard::Script() {
  // The emulator's elements appear after the page's markup (its polyfill
  // replaces <object> and <embed>), so a new one is offered the focus too.
  // The emulator learns that its element has the keyboard only from focus
  // arriving once its player is running: focus that came sooner (offered
  // here as the element appeared, a click, the page's own focus()) left
  // every key unheard, those typed into a field the player then clicks
  // included. So a movie that holds the focus when it has loaded is given
  // it anew, just after the emulator's own handling of the load.
  return R"JS((function () {
  var MOVIES = 'ruffle-object, ruffle-embed, ruffle-player';
  function offer() {
    if (!document.hasFocus()) return;
    var active = document.activeElement;
    if (active && active !== document.body && active !== document.documentElement) return;
    var movie = document.querySelector(MOVIES);
    if (movie) movie.focus({preventScroll: true});
  }
  function refocus(movie) {
    if (document.activeElement !== movie) return;
    var inner = movie.shadowRoot && movie.shadowRoot.activeElement;
    if (inner) inner.blur();
    movie.focus({preventScroll: true});
  }
  window.addEventListener('focus', offer);
  // "loadeddata" does not bubble; a listener of the capture phase sees it.
  window.addEventListener('loadeddata', function (event) {
    var movie = event.target;
    if (movie.nodeType === 1 && movie.matches(MOVIES)) setTimeout(function () { refocus(movie); }, 0);
  }, true);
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
