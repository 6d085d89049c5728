#pragma once

#include "engine/CefApp.h"

// Defined by the application: makes the application object of the render
// process. The web-process extension calls it once, when WebKit loads the
// module, on the render thread.
CefRefPtr<CefApp> CreateRenderProcessApp();
