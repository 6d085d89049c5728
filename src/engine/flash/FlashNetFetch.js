// The Flash emulator's network loads, as the plug-in made them through the
// browser it ran in. The emulator loads everything with the page's fetch,
// whose CORS rules old game sites never heard of; the plug-in read another
// site's data where that site's /crossdomain.xml allowed the movie's site.
//
// Only the emulator's own calls are taken here (its network backend is the
// caller); the page's scripts keep the browser's fetch exactly as it was.
//  - A load of the page's own site, by the page's own movies, is the
//    browser's: its cookies, cache, proxy and rules. A GET that a redirect
//    takes to a site without CORS is asked again through the client. A
//    movie among its answers goes to the client once, for its fonts (the
//    client renames Flash's generic device fonts, as for its own loads).
//  - Every other load goes through the client's scheme, which applies the
//    plug-in's rules with the browser's cookies and a cache of its own, and
//    names the address that finally answered: the movie sees that address,
//    never the scheme's.
//
// Runs at document start in the platform's frames only, before the
// emulator's configuration; called with the scheme's load address and the
// address that gives a movie the page's fetch loaded its fonts' names.
(function (loadAddress, fontsAddress) {
  "use strict";
  var nativeFetch = window.fetch;
  var NativeError = window.Error;
  var NativeURL = window.URL;
  var Params = window.URLSearchParams;
  var defineProperty = Object.defineProperty;
  // The emulator's network backend, a function of its WebAssembly, calls
  // fetch through its bindings.
  var emulatorCall = /\n[^\n]*WebNavigatorBackend[^\n]*@ruffle_web\.wasm:wasm-function\[/;
  // The root movies this frame's emulator loaded: requested address -> the
  // address that answered. Their sites are the loads' security domain.
  var movies = new Map();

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

  function throughClient(request, sites) {
    var params = new Params();
    params.set("url", request.url);
    params.set("movies", sites.join(" "));
    var init = {method: request.method, headers: request.headers, credentials: "omit", cache: "no-store",
                redirect: "error", signal: request.signal};
    var body = request.method === "GET" || request.method === "HEAD" ? Promise.resolve(null) : request.arrayBuffer();
    return body.then(function (bytes) {
      if (bytes && bytes.byteLength) init.body = bytes;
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

  function isMovie(head) {
    return head.length >= 3 && (head[0] === 0x46 || head[0] === 0x43) && head[1] === 0x57 && head[2] === 0x53;
  }

  function renamed(movie) {
    var init = {method: "POST", body: movie, credentials: "omit", cache: "no-store",
                headers: {"Content-Type": "application/x-shockwave-flash"}};
    return nativeFetch.call(window, fontsAddress, init).then(function (response) {
      return response.ok ? response.arrayBuffer() : movie;
    }, function () {
      return movie;
    });
  }

  // The answer as it came, its first bytes looked at: a movie is read whole
  // and comes back with its fonts renamed, anything else streams on.
  function withMovieFonts(response) {
    if (!response.body || [101, 204, 205, 304].indexOf(response.status) >= 0) return response;
    var reader = response.body.getReader();
    return reader.read().then(function (first) {
      var stream = new ReadableStream({
        start: function (controller) {
          if (first.done) controller.close();
          else controller.enqueue(first.value);
        },
        pull: function (controller) {
          return reader.read().then(function (next) {
            if (next.done) controller.close();
            else controller.enqueue(next.value);
          });
        },
        cancel: function (reason) { return reader.cancel(reason); }
      });
      var init = {status: response.status, statusText: response.statusText, headers: response.headers};
      var copy = new Response(stream, init);
      if (first.done || !isMovie(first.value)) return withAddress(copy, response.url, response.redirected);
      return copy.arrayBuffer().then(renamed).then(function (movie) {
        return withAddress(new Response(movie, init), response.url, response.redirected);
      });
    });
  }

  function load(request) {
    var target = originOf(request.url);
    if (!/^https?:/.test(target)) return nativeFetch.call(window, request);
    var sites = movieSites();
    var own = target === location.origin && sites.every(function (site) { return site === target; });
    if (!own) return throughClient(request, sites);
    var again = request.method === "GET" ? request.clone() : null;
    return nativeFetch.call(window, request).then(withMovieFonts, function (error) {
      if (!again || (request.signal && request.signal.aborted)) throw error;
      return throughClient(again, sites);
    });
  }

  function emulatorFetch(input, init) {
    if (!fromEmulator()) return nativeFetch.apply(this, arguments);
    var request = new Request(input, init);
    var root = movies.size === 0 || isRootMovie(request.url);
    return load(request).then(function (response) {
      if (root && response.ok) movies.set(request.url, response.url);
      return response;
    });
  }

  defineProperty(window, "fetch", {value: emulatorFetch, writable: true, configurable: true, enumerable: true});
})
