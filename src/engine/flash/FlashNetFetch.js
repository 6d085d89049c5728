// The Flash emulator's network loads, as the plug-in made them through the
// browser it ran in. The emulator loads everything with the page's fetch,
// whose CORS rules old game sites never heard of; the plug-in read another
// site's data where that site's /crossdomain.xml allowed the movie's site.
//
// Only the emulator's own calls are taken here (its network backend is the
// caller); the page's scripts keep the browser's fetch exactly as it was.
//  - A load of the page's own site, by the page's own movies, is the
//    browser's: its cookies, cache, proxy and rules. A GET that a redirect
//    takes to a site without CORS is asked again through the client.
//  - Movies (the frame's own, and addresses of .swf files) go through the
//    client, which gives Flash's generic device fonts in them the names the
//    plug-in drew them with. A movie a script serves under another name
//    keeps its fonts.
//  - Every other load goes through the client's scheme, which applies the
//    plug-in's rules with the browser's cookies and a cache of its own, and
//    names the address that finally answered: the movie sees that address,
//    never the scheme's.
//
// Runs at document start in the platform's frames only, before the
// emulator's configuration; called with the scheme's load address.
(function (loadAddress) {
  "use strict";
  var nativeFetch = window.fetch;
  var NativeError = window.Error;
  var NativeURL = window.URL;
  var Params = window.URLSearchParams;
  var defineProperty = Object.defineProperty;
  // The emulator's network backend, a function of its WebAssembly, calls
  // fetch through its bindings (the pinned build keeps its functions' names).
  var emulatorCall = /\n[^\n]*WebNavigatorBackend[^\n]*@ruffle_web\.wasm:wasm-function\[/;
  // The root movies this frame's emulator loaded: requested address -> the
  // address that answered. Their sites are the loads' security domain.
  var movies = new Map();
  var kMaxBody = 8 * 1024 * 1024;

  function fromEmulator() {
    var limit = NativeError.stackTraceLimit;
    NativeError.stackTraceLimit = 16;
    var stack = new NativeError().stack || "";
    NativeError.stackTraceLimit = limit;
    return emulatorCall.test(stack);
  }

  function originOf(address) {
    try {
      return new NativeURL(address).origin;
    } catch (error) {
      return "null";
    }
  }

  // The movie elements' addresses, resolved as the emulator resolves them.
  function isRootMovie(address) {
    var elements = document.querySelectorAll("object, embed, ruffle-object, ruffle-embed");
    for (var i = 0; i < elements.length; i++) {
      var element = elements[i];
      var named = [element.getAttribute("data"), element.getAttribute("src")];
      var params = element.querySelectorAll("param[name=movie i], param[name=src i]");
      for (var j = 0; j < params.length; j++) named.push(params[j].getAttribute("value"));
      for (var k = 0; k < named.length; k++) {
        try {
          if (named[k] && new NativeURL(named[k], document.baseURI).href === address) return true;
        } catch (error) {
          // Not an address.
        }
      }
    }
    return false;
  }

  function movieSites() {
    var sites = [];
    movies.forEach(function (answered) {
      var site = originOf(answered);
      if (sites.indexOf(site) < 0) sites.push(site);
    });
    return sites;
  }

  // A body goes in the address: WebKit reads a scheme request's body of a
  // Blob (as the emulator sends its POSTs) only by crashing.
  function encoded(bytes) {
    var view = new Uint8Array(bytes), text = "";
    for (var i = 0; i < view.length; i += 0x8000) text += String.fromCharCode.apply(null, view.subarray(i, i + 0x8000));
    return btoa(text);
  }

  function throughClient(request, sites) {
    var params = new Params();
    params.set("url", request.url);
    params.set("movies", sites.join(" "));
    params.set("method", request.method);
    var headers = new Headers(request.headers);
    if (headers.has("Content-Type")) params.set("type", headers.get("Content-Type"));
    headers.delete("Content-Type");
    var init = {headers: headers, credentials: "omit", cache: "no-store", redirect: "error", signal: request.signal};
    var body = request.method === "GET" || request.method === "HEAD" ? Promise.resolve(null) : request.arrayBuffer();
    return body.then(function (bytes) {
      if (bytes && bytes.byteLength > kMaxBody) throw new TypeError("The request's body is too large");
      if (bytes && bytes.byteLength) params.set("body", encoded(bytes));
      return nativeFetch.call(window, loadAddress + "?" + params.toString(), init);
    }).then(function (response) {
      var answered = response.headers.get("Kestrune-Url") || request.url;
      return withAddress(response, answered, answered !== request.url);
    });
  }

  function withAddress(response, address, redirected) {
    defineProperty(response, "url", {value: address, configurable: true});
    defineProperty(response, "redirected", {value: redirected, configurable: true});
    return response;
  }

  function isMovieAddress(address) {
    return /\.(swf|spl)$/i.test(new NativeURL(address).pathname);
  }

  function load(request, root) {
    var target = originOf(request.url);
    if (!/^https?:/.test(target)) return nativeFetch.call(window, request);
    var sites = movieSites();
    var own = target === location.origin && sites.every(function (site) { return site === target; }) &&
              !root && !isMovieAddress(request.url);
    if (!own) return throughClient(request, sites);
    var again = request.method === "GET" ? request.clone() : null;
    return nativeFetch.call(window, request).then(null, function (error) {
      if (!again || (request.signal && request.signal.aborted)) throw error;
      return throughClient(again, sites);
    });
  }

  function emulatorFetch(input, init) {
    if (!fromEmulator()) return nativeFetch.apply(this, arguments);
    var request = new Request(input, init);
    var root = movies.size === 0 || isRootMovie(request.url);
    return load(request, root).then(function (response) {
      if (root && response.ok) movies.set(request.url, response.url);
      return response;
    });
  }

  defineProperty(window, "fetch", {value: emulatorFetch, writable: true, configurable: true, enumerable: true});
})
