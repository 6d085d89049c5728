#pragma once

#include <functional>
#include <string>

namespace dor_eved {

// Answer of a native function to the page that called it: (error flag, UTF-8
// JSON text). May be called from any thread, at most once per page call.
using ReportResult = std::function<void(bool error, const std::string& result)>;

// A function page scripts call by name: (UTF-8 JSON parameters, reporter).
// Always runs on the application UI thread.
using NativeFunction = std::function<void(const std::string& params, ReportResult report)>;

// Receives the UTF-8 JSON answer of a page function called from native code.
// Always runs on the application UI thread.
using PageResultCallback = std::function<void(const std::string& result)>;

}  // namespace dor_eved
