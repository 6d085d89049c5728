#pragma once

namespace platform {

// Posts the quit message to the calling thread's UI loop: the loop ends when
// it reaches it, after the messages and tasks posted before. The exit code is
// carried for completeness; the process does not use it.
void PostQuitMessage(int exit_code);

}  // namespace platform
