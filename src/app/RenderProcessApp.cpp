// The application object of the engine's render processes. The engine's
// web-process module asks for it when WebKit loads the module.

#include "engine/RenderProcessApp.h"

#include "browser/ClientApp.h"

CefRefPtr<CefApp> CreateRenderProcessApp() { return new dor_eved::ClientApp(); }
