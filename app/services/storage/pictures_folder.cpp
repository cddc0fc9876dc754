#include "services/storage/pictures_folder.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace zandel {

QCoro::Task<std::optional<QString>> windowsPicturesFolder() {
  try {
    // On Windows Qt answers with the known folder
    // {33E28130-4E1E-4676-835A-98395C3BC3BB}.
    const QString path = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (path.isEmpty() || !QFileInfo(path).isDir()) co_return std::nullopt;
    co_return path;
  } catch (...) {
    co_return std::nullopt;
  }
}

}  // namespace zandel
