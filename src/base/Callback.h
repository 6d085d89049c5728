#pragma once

#include <functional>

namespace base {

// A unit of work posted to a thread.
using Closure = std::function<void()>;

}  // namespace base
