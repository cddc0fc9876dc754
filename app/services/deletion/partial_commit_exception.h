// A commit that failed after at least one photo was committed. Its receiver
// treats `committedEntries` like a returned result (those photos are gone and
// can be undone) and `cause` as the error to report.
#pragma once

#include <QString>

#include <exception>
#include <stdexcept>

#include "services/deletion/committed_delete.h"

namespace zandel {

class PartialCommitException : public std::runtime_error {
 public:
  PartialCommitException(std::exception_ptr cause, CommittedDeletes committedEntries);

  std::exception_ptr cause() const { return cause_; }
  int committed() const { return static_cast<int>(committedEntries_.size()); }
  const CommittedDeletes& committedEntries() const { return committedEntries_; }
  // "Commit failed after <n> photos: <text of the cause>".
  QString toString() const { return QString::fromUtf8(what()); }

 private:
  std::exception_ptr cause_;
  CommittedDeletes committedEntries_;
};

}  // namespace zandel
