/*
 * Holds one process-wide skip reporter and, while it is set, has Control pass unknown attribute
 * names on to it; without one, ReportSkipped does nothing.
 */
#include "skin/layout/SkipReport.h"

#include "skin/controls/Control.h"

namespace ui {

namespace {

SkipReporter& Reporter() {
  // Built on first use, so it exists however early another static initialiser calls in.
  static SkipReporter reporter;
  return reporter;
}

}  // namespace

void SetSkipReporter(SkipReporter reporter) {
  Reporter() = std::move(reporter);
  if (!Reporter()) {
    Control::SetUnknownAttributeObserver(nullptr);
    return;
  }
  Control::SetUnknownAttributeObserver([](const Control& control, const std::u16string& name) {
    ReportSkipped(u"unknown attribute \"" + name + u"\" of " + std::u16string(control.GetClassName()));
  });
}

bool IsReportingSkips() {
  return static_cast<bool>(Reporter());
}

void ReportSkipped(const std::u16string& line) {
  if (Reporter()) Reporter()(line);
}

}  // namespace ui
