/*
 * Builds the folder's unique name with mkdtemp under the system's temporary directory.
 */
#include "scratch_folder.h"

#include <stdlib.h>

#include <stdexcept>
#include <string>

namespace zandel::engine::trash::testing {

ScratchFolder::ScratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zandel-trash-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a scratch folder");
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  // With an error code, a failed removal doesn't throw out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace zandel::engine::trash::testing
