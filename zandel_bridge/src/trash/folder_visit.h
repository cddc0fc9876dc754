// One call's visit to the file system. While a visit lasts, every folder that
// the file steps of this thread open (file_ops.h) stays open, and a later step
// below it starts from it: a call opens each folder on its ways once, not once
// per step. A folder stays what it was when the visit first opened it through
// no link, so a link put in its place meanwhile is not followed either.
// Visits nest: only the outermost one keeps and closes the folders. Where a
// platform cannot open a folder below another (Windows), a visit does nothing.
#pragma once

namespace zandel::engine::trash {

class FolderVisit {
 public:
  FolderVisit();
  ~FolderVisit();
  FolderVisit(const FolderVisit&) = delete;
  FolderVisit& operator=(const FolderVisit&) = delete;
};

}  // namespace zandel::engine::trash
