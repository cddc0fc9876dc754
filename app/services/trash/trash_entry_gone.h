// A restore found the trashed file gone: the Recycle Bin was emptied, or the
// item was restored or deleted outside the application.
#pragma once

#include <stdexcept>

namespace zandel {

class TrashEntryGone : public std::runtime_error {
 public:
  TrashEntryGone() : std::runtime_error("TrashEntryGone") {}
};

}  // namespace zandel
