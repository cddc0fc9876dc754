// Every test of the application runs under the input rules its root window
// installs: Tab in reading order, Enter on buttons, the wheel left to pages.
#include <gtest/gtest.h>

#include "widgets/desktop_input_rules.h"

namespace {

class DesktopInputRulesEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { zandel::DesktopInputRules::install(); }
};

[[maybe_unused]] const ::testing::Environment* const kRules =
    ::testing::AddGlobalTestEnvironment(new DesktopInputRulesEnvironment);

}  // namespace
