// removeTrashEntries: purges trash entries, their stored copies and index rows.
#pragma once

#include "wire/engine_call.h"

#include <string>
#include <tuple>
#include <vector>

namespace zandel {

struct RemoveTrashEntriesCall : EngineCall<EngineFunction::removeTrashEntries> {
  struct Arguments {
    std::vector<std::string> entryIds{};

    static constexpr auto fields() { return std::tuple{&Arguments::entryIds}; }
    bool operator==(const Arguments&) const = default;
  };
  using Result = void;
};

}  // namespace zandel
