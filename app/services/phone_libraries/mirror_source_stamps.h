// The modification stamps of the library photos behind the copies of one
// mirror folder, for mirrors whose file names hold no stamp: a photo edited
// in place keeps its name and often its size, and its stale copy must not
// stand in for it. Kept beside the folder as "<folder>.stamps.json" (inside
// it, the file would be pruned and evicted like a copy).
#pragma once

#include <QHash>
#include <QString>

namespace zandel {

class MirrorSourceStamps {
 public:
  // Mirror file name to the stamp of the photo it was copied from.
  using Stamps = QHash<QString, qint64>;

  static QString filePathFor(const QString& mirrorFolder);
  // A missing or unreadable file gives no stamps: every copy then counts as
  // current until its photo's stamp changes.
  static Stamps load(const QString& mirrorFolder);
  // Best effort: a stamp not written only costs one copy too many later.
  static void save(const QString& mirrorFolder, const Stamps& stamps);
};

}  // namespace zandel
