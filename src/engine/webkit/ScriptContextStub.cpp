// The browser process has no script contexts: pages run in the render
// process. These answer "none" so that code shared by both processes links.
#include "engine/CefV8.h"
#include "engine/render/ScriptValue.h"

namespace engine {

JSCContext* CurrentJSContext() {
  return nullptr;
}

}  // namespace engine

CefRefPtr<CefV8Context> CefV8Context::GetCurrentContext() {
  return nullptr;
}

CefRefPtr<CefV8Context> CefV8Context::GetEnteredContext() {
  return nullptr;
}

bool CefV8Context::InContext() {
  return false;
}

bool CefRegisterExtension(const CefString&, const CefString&, CefRefPtr<CefV8Handler>) {
  return false;
}
