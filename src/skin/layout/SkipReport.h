#pragma once

#include <functional>
#include <string>

namespace ui {

// What building skips without failing: element names no table or factory
// knows, "Include" sources that cannot be read, attribute names no control
// class or window root knows. The client skips them silently; the layout
// tool reports them to skin authors.
//
// UI thread only: the reporter is process-wide.
using SkipReporter = std::function<void(const std::u16string& line)>;

// Installs |reporter| (an empty one turns reporting off) for builds and for
// the attributes controls are given.
void SetSkipReporter(SkipReporter reporter);
bool IsReportingSkips();
// Hands |line| to the reporter, if there is one.
void ReportSkipped(const std::u16string& line);

}  // namespace ui
