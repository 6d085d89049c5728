/*
 * Forwards a quit request to the current loop, if any.
 */
#include "platform/MessageQueue.h"

#include "base/MessageLoop.h"

namespace platform {

void PostQuitMessage(int) {
  if (auto* loop = base::MessageLoop::Current()) loop->PostQuit();
}

}  // namespace platform
