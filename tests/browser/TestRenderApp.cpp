// The application object of the test web-process module: the same ClientApp
// the client's own module uses.
#include "browser/ClientApp.h"
#include "engine/RenderProcessApp.h"

CefRefPtr<CefApp> CreateRenderProcessApp() { return new dor_eved::ClientApp(); }
