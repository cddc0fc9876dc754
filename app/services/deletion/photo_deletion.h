// What happens to one committed photo: the Recycle Bin, the application's own
// trash, or, only with the person's consent for that very photo, deletion for
// good.
#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include "services/deletion/permanent_delete_consent.h"
#include "wire/photo_dto.h"

namespace zandel {

struct TrashedPhoto {
  QString entryId;   // the engine's trash entry id
  bool systemTrash;  // the Recycle Bin took the file; otherwise the application's trash did
};

// Whether the operating system's trash takes the file at `path`: the engine's
// one synchronous call, which blocks the calling thread. Any failure counts
// as no.
bool goesToSystemTrash(const QString& path);

// The photos whose file the operating system's trash would not take, in
// their order, asked with goesToSystemTrash. Long lists give the event loop a
// turn every few milliseconds, so the window stays responsive.
QCoro::Task<QList<PhotoDto>> photosOutsideSystemTrash(QList<PhotoDto> photos);

// Stores the "delete" decision, then has the engine move the photo to the
// Recycle Bin or, when that refuses, into the application's trash. A refusal
// is logged as the warning "system_trash_refused". A photo whose file is no
// longer the one the scan saw raises PhotoChangedSinceScan; other engine
// failures propagate unchanged. When trashing fails the decision stays
// "delete".
QCoro::Task<TrashedPhoto> deletePhotoAndTrash(PhotoDto photo);

// Deletes the photo for good. Raises StateError "photo <id> was not confirmed
// for permanent delete", before any engine call, unless `consent` holds the
// photo's id; PhotoChangedSinceScan when its file (size, time or bytes) is no
// longer the one the scan saw.
QCoro::Task<> permanentlyDeletePhoto(PhotoDto photo, ConsentPtr consent);

// Makes sure a photo held only in a photo library's mirror folder has a file
// at its path before it is trashed: false when its bytes cannot be had or
// written. Ordinary photos answer true. Never raises.
QCoro::Task<bool> ensureLibraryCopy(PhotoDto photo);

}  // namespace zandel
