/*
 * Creates requests that start as GET link transitions without an address.
 */
#include "engine/CefRequest.h"

CefRefPtr<CefRequest> CefRequest::Create() {
  return new CefRequest();
}
