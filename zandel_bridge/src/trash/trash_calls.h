// Handlers of the trash calls: each takes its call's argument record, asks the
// trash store of the engine's data folder and returns its result.
#pragma once

#include "dispatch/dispatcher.h"
#include "wire/calls/list_trash_call.h"
#include "wire/calls/permanently_delete_off_drive_photo_call.h"
#include "wire/calls/remove_trash_entries_call.h"
#include "wire/calls/restore_from_trash_call.h"
#include "wire/calls/system_trash_available_call.h"
#include "wire/calls/trash_photo_call.h"

namespace zandel::engine {

std::vector<TrashEntryDto> listTrash(const NoArguments& arguments, CallContext& context);
void permanentlyDeleteOffDrivePhoto(const ScannedPhotoDto& photo, CallContext& context);
void removeTrashEntries(const RemoveTrashEntriesCall::Arguments& arguments, CallContext& context);
TrashRestoreOutcome restoreFromTrash(const RestoreFromTrashCall::Arguments& arguments, CallContext& context);
bool systemTrashAvailable(const SystemTrashAvailableCall::Arguments& arguments, CallContext& context);
TrashedPhotoDto trashPhoto(const TrashPhotoCall::Arguments& arguments, CallContext& context);

}  // namespace zandel::engine
