#include "dispatch/handler_table.h"

#include "calls/engine_calls.h"
#include "trash/trash_calls.h"

namespace zandel::engine {

void registerHandlers(Dispatcher& dispatcher) {
  // One line per call: dispatcher.add<<declared call>>(&<handler>);
  dispatcher.add<CountKeptPhotosCall>(&countKeptPhotos);
  dispatcher.add<ExtractRawPreviewBytesCall>(&extractRawPreviewBytes);
  dispatcher.add<ListTrashCall>(&listTrash);
  dispatcher.add<PermanentlyDeleteOffDrivePhotoCall>(&permanentlyDeleteOffDrivePhoto);
  dispatcher.add<ReclusterPhotosCall>(&reclusterPhotos);
  dispatcher.add<RemoveTrashEntriesCall>(&removeTrashEntries);
  dispatcher.add<ResetKeptPhotosCall>(&resetKeptPhotos);
  dispatcher.add<RestoreFromTrashCall>(&restoreFromTrash);
  dispatcher.add<ScanLibraryCall>(&scanLibrary);
  dispatcher.add<SetDecisionCall>(&setDecision);
  // Asked on the UI thread for every photo of a commit: any problem is a plain "no".
  dispatcher.addAnsweringFailuresWith<SystemTrashAvailableCall>(&systemTrashAvailable, false);
  dispatcher.add<TrashPhotoCall>(&trashPhoto);
}

}  // namespace zandel::engine
