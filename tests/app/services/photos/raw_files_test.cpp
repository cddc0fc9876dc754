/*
 * Runs a table of paths through isRawExtension and checks that the extension after the last
 * component's dot decides, whatever its case; neither a bare name "cr2" nor a folder "a.cr2"
 * counts.
 */
#include "services/photos/raw_files.h"

#include <gtest/gtest.h>

#include <utility>

namespace zandel {
namespace {

TEST(RawExtensionTest, OnlyTheListedKindsInAnyCaseAreRaw) {
  const std::pair<const char*, bool> cases[] = {
      {"/a/X.CR2", true},   {"/a/x.nef", true},  {"/a/x.Arw", true}, {"/a/x.dng", true},  {"/a/x.rw2", true},
      {"/a/x.orf", true},   {"/a/x.pef", true},  {"/a/x.raf", true}, {"/a/x.cr3", true},  {"/a/x.nrw", false},
      {"/a/x.heic", false}, {"/a/x.jpg", false}, {"/a/cr2", false},  {"/a.cr2/x", false},
  };
  for (const auto& [path, raw] : cases) EXPECT_EQ(isRawExtension(path), raw) << path;
}

}  // namespace
}  // namespace zandel
