// The engine's refusal to trash or delete a photo whose file is no longer the
// one the scan saw: another file, or the same one changed, lies at its place.
// Not a failure of the commit: the photo stays where it is and stays queued,
// and the commit goes on with the others.
#pragma once

#include <QString>

#include <stdexcept>

#include "wire/photo_dto.h"

namespace zandel {

class PhotoChangedSinceScan : public std::runtime_error {
 public:
  // `engineMessage` is the engine's refusal, which names the photo.
  PhotoChangedSinceScan(PhotoDto photo, const QString& engineMessage);

  const PhotoDto& photo() const { return photo_; }

  // Whether an engine error message is this refusal.
  static bool isRefusal(const QString& engineMessage);

 private:
  PhotoDto photo_;
};

}  // namespace zandel
