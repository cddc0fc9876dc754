// restoreFromTrash: puts a trashed photo back where it was.
#pragma once

#include "wire/engine_call.h"
#include "wire/trash_restore_outcome.h"

#include <string>
#include <tuple>

namespace zandel {

struct RestoreFromTrashCall : EngineCall<EngineFunction::restoreFromTrash> {
  struct Arguments {
    std::string entryId{};

    static constexpr auto fields() { return std::tuple{&Arguments::entryId}; }
    bool operator==(const Arguments&) const = default;
  };
  using Result = TrashRestoreOutcome;
};

}  // namespace zandel
