// What the crash tests share: a trash action run in a forked child that is
// killed the moment the store reaches a step, and a scratch folder whose
// photos lie on a second drive when the case asks for one.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "scratch_folder.h"
#include "second_drive.h"
#include "trash/trash_store.h"

namespace zandel::engine::trash::testing {

// Opens the store in a child process, runs `action` on it and kills the child
// at `step`; a failure when the child never got there.
::testing::AssertionResult killAtStep(const std::function<Fallible<std::unique_ptr<TrashStore>>()>& open,
                                      TrashStep step, const std::function<void(TrashStore&)>& action);

// A fixture over cases with an `otherVolume` flag: for those, the photos'
// folder lies on a second drive (skipped where none can be mounted).
template <class Case>
class KilledAtStepTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    if (this->GetParam().otherVolume) {
      if (auto why = SecondDrive::whyUnavailable()) GTEST_SKIP() << *why;
      drive = std::make_unique<SecondDrive>(scratch / "drive", 16 << 20);
    }
  }
  void TearDown() override { drive.reset(); }

  std::filesystem::path photoFolder() const { return (drive ? drive->path() : scratch.path()) / "photos"; }

  ScratchFolder scratch;
  std::unique_ptr<SecondDrive> drive;
};

}  // namespace zandel::engine::trash::testing
