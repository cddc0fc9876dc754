// What the trash screen and the trash button's badge show about trash
// entries beyond the engine's records: the space their stored files take.
#pragma once

#include <QCoro/QCoroTask>

#include <vector>

#include "wire/trash_entry_dto.h"

namespace zandel {

// The sum of the lengths of the entries' stored files, read on a worker
// thread; a file that cannot be read counts 0.
QCoro::Task<qint64> trashStoredBytes(std::vector<TrashEntryDto> entries);

}  // namespace zandel
