// The Flash emulator's stand-in in every frame. Most pages have no Flash, so
// a frame parses the emulator (about 465 KB of script) only once Flash
// content shows up in it: an <embed> or <object> with a Flash type, the
// Flash class id or a movie address, in the markup or added later. The
// emulator is then read synchronously and run at once, so that it is in
// place exactly as if it had been there from the start: inline movies are
// replaced when the document has been parsed, before the page's
// DOMContentLoaded work, and movies added by a script are replaced before
// that script's caller goes on.
//
// Until then the frame answers Flash-detection scripts (navigator.plugins
// and navigator.mimeTypes, e.g. SWFObject's check) with the plug-in entries
// the emulator itself installs, so that a page that checks before it shows
// a movie gets to show it. The emulator finds them installed and keeps them.
//
// Called with the address of the emulator's script; runs at document start,
// after the emulator's configuration and before the page's own scripts.
(function (emulatorAddress) {
  "use strict";
  // The page may replace or wrap these later (analytics scripts wrap
  // XMLHttpRequest's methods); the loader keeps the originals.
  var evaluate = window.eval;
  var Request = window.XMLHttpRequest;
  var open = Request.prototype.open;
  var send = Request.prototype.send;

  var kFlashTypes = ["application/x-shockwave-flash", "application/futuresplash",
                     "application/x-shockwave-flash2-preview", "application/vnd.adobe.flash.movie"];
  var kFlashClassId = "clsid:d27cdb6e-ae6d-11cf-96b8-444553540000";

  function isFlashType(type) {
    return !!type && kFlashTypes.indexOf(type.toLowerCase()) >= 0;
  }

  function isMovieAddress(address) {
    if (!address) return false;
    var path = "";
    try {
      path = new URL(address, "https://example.com").pathname.toLowerCase();
    } catch (error) {
      return false;
    }
    return /\.(swf|spl)$/.test(path);
  }

  function movieParam(object) {
    for (var child = object.firstElementChild; child; child = child.nextElementSibling) {
      var name = child.localName === "param" ? (child.getAttribute("name") || "").toLowerCase() : "";
      if (name === "movie" || name === "src") return child.getAttribute("value");
    }
    return null;
  }

  // A little wider than what the emulator takes over, never narrower: the
  // emulator makes the final choice.
  function isFlash(element) {
    if (isFlashType(element.getAttribute("type"))) return true;
    if (element.localName === "embed") return isMovieAddress(element.getAttribute("src"));
    if ((element.getAttribute("classid") || "").toLowerCase() === kFlashClassId) return true;
    return isMovieAddress(element.getAttribute("data")) || isMovieAddress(movieParam(element));
  }

  // Live lists: cheap to look at while a frame has neither element.
  var objects = document.getElementsByTagName("object");
  var embeds = document.getElementsByTagName("embed");

  function hasFlash() {
    var i;
    for (i = 0; i < objects.length; i++)
      if (isFlash(objects[i])) return true;
    for (i = 0; i < embeds.length; i++)
      if (isFlash(embeds[i])) return true;
    return false;
  }

  function appendScript() {
    var script = document.createElement("script");
    script.src = emulatorAddress;
    (document.head || document.documentElement).appendChild(script);
  }

  var observer = null;
  var loaded = false;

  // Once the document has been parsed the emulator would start in a later
  // task; it starts now, as it would have, had it been there from the start.
  function start() {
    var player = window.RufflePlayer;
    if (document.readyState !== "loading" && player && typeof player.init === "function") player.init();
  }

  function load() {
    if (loaded) return;
    loaded = true;
    if (observer) observer.disconnect();
    var source = null;
    try {
      var request = new Request();
      open.call(request, "GET", emulatorAddress, false);
      send.call(request);
      if (request.status === 200) source = request.responseText;
    } catch (error) {
      // A frame that may not read synchronously; the fallback below.
    }
    if (source === null) {
      // The emulator then replaces the elements once it has arrived.
      appendScript();
      return;
    }
    try {
      evaluate(source + "\n//# sourceURL=" + emulatorAddress);
    } catch (error) {
      // A page whose content policy forbids evaluating text.
      if (error instanceof EvalError) appendScript();
      else throw error;
      return;
    }
    start();
  }

  function check() {
    if (!loaded && (objects.length || embeds.length) && hasFlash()) load();
  }

  // The emulator, when loaded during parsing, starts here: before any
  // listener of the page, as it did when it was injected whole.
  function onReadyStateChange() {
    if (loaded) start();
    else check();
  }

  // The entries the emulator installs for detection scripts: a plug-in
  // named "Shockwave Flash" whose file is "ruffle.js" (which tells the
  // emulator that no real plug-in is there) and its four types.
  function List(tag, key) {
    Object.defineProperty(this, "_items", {value: []});
    Object.defineProperty(this, "_named", {value: {}});
    Object.defineProperty(this, "_key", {value: key});
    Object.defineProperty(this, Symbol.toStringTag, {value: tag});
  }
  List.prototype.install = function (entry) {
    var name = entry[this._key];
    this._named[name] = entry;
    Object.defineProperty(this, name, {configurable: true, enumerable: false, value: entry});
    this[this._items.length] = entry;
    this._items.push(entry);
  };
  List.prototype.item = function (index) { return this._items[index >>> 0]; };
  List.prototype.namedItem = function (name) { return this._named[name]; };
  List.prototype.refresh = function () {};
  List.prototype[Symbol.iterator] = function () { return this._items[Symbol.iterator](); };
  Object.defineProperty(List.prototype, "length", {get: function () { return this._items.length; }});

  function PluginArray(native) { List.call(this, "PluginArray", "name"); copy(this, native); }
  function MimeTypeArray(native) { List.call(this, "MimeTypeArray", "type"); copy(this, native); }
  function Plugin(name, description, filename) {
    List.call(this, "Plugin", "type");
    this.name = name;
    this.description = description;
    this.filename = filename;
  }
  function MimeType(type, suffixes, plugin) {
    this.type = type;
    this.description = "Shockwave Flash";
    this.suffixes = suffixes;
    this.enabledPlugin = plugin;
  }
  PluginArray.prototype = Object.create(List.prototype);
  MimeTypeArray.prototype = Object.create(List.prototype);
  Plugin.prototype = Object.create(List.prototype);
  Object.defineProperty(MimeType.prototype, Symbol.toStringTag, {value: "MimeType"});

  function copy(list, native) {
    for (var i = 0; native && i < native.length; i++) list.install(native[i]);
  }

  function installPlugin() {
    if (navigator.plugins && navigator.plugins.namedItem("Shockwave Flash")) return;
    var plugin = new Plugin("Shockwave Flash", "Shockwave Flash 32.0 r0", "ruffle.js");
    var suffixes = ["spl", "swf", "swf", "swf"];
    ["application/futuresplash", "application/x-shockwave-flash", "application/x-shockwave-flash2-preview",
     "application/vnd.adobe.flash.movie"].forEach(function (type, i) {
      plugin.install(new MimeType(type, suffixes[i], plugin));
    });
    var plugins = new PluginArray(navigator.plugins);
    var types = new MimeTypeArray(navigator.mimeTypes);
    plugins.install(plugin);
    copy(types, plugin);
    var defined = {PluginArray: PluginArray, MimeTypeArray: MimeTypeArray, MimeType: MimeType};
    for (var name in defined) Object.defineProperty(window, name, {value: defined[name], configurable: true});
    Object.defineProperty(navigator, "plugins", {value: plugins, writable: false, configurable: true});
    Object.defineProperty(navigator, "mimeTypes", {value: types, writable: false, configurable: true});
  }

  try {
    installPlugin();
  } catch (error) {
    // Detection then finds no plug-in; movies in the markup still play.
  }
  // Every change of the tree is looked at in the same microtask checkpoint in
  // which the emulator's own watcher would have seen it; the emulator, once
  // loaded, watches by itself. The parsed document is looked at once more
  // for attributes set after insertion.
  observer = new MutationObserver(check);
  observer.observe(document, {childList: true, subtree: true});
  document.addEventListener("readystatechange", onReadyStateChange, true);
  check();
})
