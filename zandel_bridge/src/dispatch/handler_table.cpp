#include "dispatch/handler_table.h"

#include "calls/engine_calls.h"
#include "trash/trash_calls.h"

namespace zandel::engine {

void registerHandlers(Dispatcher& dispatcher) {
  // One line per call: dispatcher.add(<function number>, &<handler>);
  dispatcher.add(1, &countKeptPhotosCall);
  dispatcher.add(4, &extractRawPreviewCall);
  dispatcher.add(8, &listTrashCall);
  dispatcher.add(9, &permanentlyDeleteOffDrivePhotoCall);
  dispatcher.add(10, &reclusterPhotosCall);
  dispatcher.add(15, &removeTrashEntriesCall);
  dispatcher.add(16, &resetKeptPhotosCall);
  dispatcher.add(17, &restoreFromTrashCall);
  dispatcher.add(19, &scanLibraryCall);
  dispatcher.add(20, &setDecisionCall);
  dispatcher.add(21, &systemTrashAvailableCall);
  dispatcher.add(22, &trashPhotoCall);
}

}  // namespace zandel::engine
