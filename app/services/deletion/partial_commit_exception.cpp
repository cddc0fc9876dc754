/*
 * Builds the message of a commit that stopped part-way from the count and the cause.
 */
#include "services/deletion/partial_commit_exception.h"

#include "services/core/async.h"

namespace zandel {

// The base class is initialised before the members, so the message reads both arguments before
// they are moved from.
PartialCommitException::PartialCommitException(std::exception_ptr cause, CommittedDeletes committedEntries)
    : std::runtime_error(QStringLiteral("Commit failed after %1 photos: %2")
                             .arg(committedEntries.size())
                             .arg(describeException(cause))
                             .toStdString()),
      cause_(std::move(cause)),
      committedEntries_(std::move(committedEntries)) {}

}  // namespace zandel
