// listTrash: every entry of the engine's trash index, in either trash.
#pragma once

#include "wire/engine_call.h"
#include "wire/trash_entry_dto.h"

#include <vector>

namespace zandel {

struct ListTrashCall : EngineCall<EngineFunction::listTrash> {
  using Arguments = NoArguments;
  using Result = std::vector<TrashEntryDto>;
};

}  // namespace zandel
