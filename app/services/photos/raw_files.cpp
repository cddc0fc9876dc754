/*
 * Tells RAW camera files by their extension alone, without opening them.
 */
#include "services/photos/raw_files.h"

#include <QFileInfo>
#include <QStringList>

namespace zandel {

bool isRawExtension(const QString& path) {
  static const QStringList kRaw{QStringLiteral(".nef"), QStringLiteral(".cr2"), QStringLiteral(".arw"),
                                QStringLiteral(".dng"), QStringLiteral(".rw2"), QStringLiteral(".orf"),
                                QStringLiteral(".pef"), QStringLiteral(".raf"), QStringLiteral(".cr3")};
  const QString name = QFileInfo(path).fileName();
  const qsizetype dot = name.lastIndexOf(u'.');
  // The last dot counts and case does not: "IMG.1.NEF" is compared as ".nef". A name without a dot
  // is never RAW.
  return dot >= 0 && kRaw.contains(name.mid(dot).toLower());
}

}  // namespace zandel
