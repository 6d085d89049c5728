/*
 * Supplies the fallback bodies that an application object or render-process handler inherits for
 * hooks it leaves alone. Notifications return without effect, yes-or-no hooks answer false and the
 * two getters answer null. The header only forward-declares the classes passed by CefRefPtr, so
 * their full definitions are included here, where those by-value parameters are destroyed.
 */
#include "engine/CefApp.h"

#include "engine/CefBrowser.h"
#include "engine/CefDOMNode.h"
#include "engine/CefProcessMessage.h"
#include "engine/CefV8.h"
#include "engine/CefValues.h"

// The engine's defaults: every hook does nothing.

bool CefSchemeRegistrar::AddCustomScheme(const CefString&, int) {
  return false;
}

void CefRenderProcessHandler::OnBrowserCreated(CefRefPtr<CefBrowser>, CefRefPtr<CefDictionaryValue>) {}

void CefRenderProcessHandler::OnContextReleased(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                                CefRefPtr<CefV8Context>) {}

void CefRenderProcessHandler::OnFocusedNodeChanged(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                                   CefRefPtr<CefDOMNode>) {}

bool CefRenderProcessHandler::OnProcessMessageReceived(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefProcessId,
                                                       CefRefPtr<CefProcessMessage>) {
  // Reports the message as not handled; an override returns true only for messages it consumed.
  return false;
}

void CefApp::OnBeforeCommandLineProcessing(const CefString&, CefRefPtr<CefCommandLine>) {}

void CefApp::OnRegisterCustomSchemes(CefSchemeRegistrar*) {}

// Null means there is no handler object to call, so a caller tests the result before using it.
CefRefPtr<CefBrowserProcessHandler> CefApp::GetBrowserProcessHandler() {
  return nullptr;
}

CefRefPtr<CefRenderProcessHandler> CefApp::GetRenderProcessHandler() {
  return nullptr;
}
