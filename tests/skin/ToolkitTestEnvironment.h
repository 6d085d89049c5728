#pragma once

#include <gtest/gtest.h>

#include "skin/layout/Toolkit.h"

namespace testing_support {

// The toolkit started on the source tree's resources for a whole test
// program; register after the display and the UI loop.
class ToolkitEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    ui::Toolkit::Startup(u"" KESTRUNE_SOURCE_DIR "/resources/", u"themes/default", u"lang/zh_CN");
  }
  void TearDown() override { ui::Toolkit::Shutdown(); }
};

}  // namespace testing_support
