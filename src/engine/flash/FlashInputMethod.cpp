#include "engine/flash/FlashInputMethod.h"

namespace engine {

std::string FlashInputMethod::Script() {
  // Listeners in the capture phase of the window run before the emulator's
  // own (on its text box and its element), so what they stop never reaches
  // the movie. A composition's text stays in the box, where the input method
  // edits it; when it ends, what the box holds is committed and goes to the
  // movie through the emulator's own reader of the box. WebKit may insert
  // the committed text still marked as composing, just before the end.
  return R"JS((function () {
  var down = new Set();
  function standIn(event) {
    var host = event.target;
    if (!host || !host.shadowRoot || host.localName.lastIndexOf('ruffle-', 0) !== 0) return null;
    var box = event.composedPath()[0];
    return box && box.id === 'virtual-keyboard' && box.getRootNode() === host.shadowRoot ? box : null;
  }
  function composing(event) { return event.isComposing || event.keyCode === 229; }
  function stop(event) { event.stopImmediatePropagation(); }
  window.addEventListener('keydown', function (event) {
    if (!standIn(event)) return;
    if (composing(event)) return stop(event);
    down.add(event.code);
  }, true);
  // The movie hears a key go up only if it heard it go down: the keys of a
  // composition stay the input method's, a modifier pressed before one
  // still goes up.
  window.addEventListener('keyup', function (event) {
    if (standIn(event) && !down.delete(event.code)) stop(event);
  }, true);
  window.addEventListener('input', function (event) {
    if (standIn(event) && event.isComposing) stop(event);
  }, true);
  window.addEventListener('compositionend', function (event) {
    var box = standIn(event);
    if (box && box.value) box.dispatchEvent(new Event('input'));
  }, true);
})();
)JS";
}

}  // namespace engine
