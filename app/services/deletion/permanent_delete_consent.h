// The person's agreement to delete certain off-drive photos for good. Only the
// off-drive dialogs make one, from every photo of the plan they showed, and
// it never changes afterwards. The object's identity matters: the commit tells
// the consent it was handed (delete without a copy) from one it asked for, so
// consents travel as shared pointers and are compared as pointers.
#pragma once

#include <QSet>

#include <cstdint>
#include <memory>

namespace zandel {

class PermanentDeleteConsent {
 public:
  explicit PermanentDeleteConsent(QSet<std::int64_t> photoIds) : photoIds_(std::move(photoIds)) {}

  const QSet<std::int64_t>& photoIds() const { return photoIds_; }
  bool covers(std::int64_t photoId) const { return photoIds_.contains(photoId); }

 private:
  const QSet<std::int64_t> photoIds_;
};

using ConsentPtr = std::shared_ptr<const PermanentDeleteConsent>;

}  // namespace zandel
