// Small previews decoded off the user-interface thread.
#pragma once

#include <QCoro/QCoroTask>
#include <QImage>
#include <QString>

namespace zandel {

// The image at `path` decoded at about `width` pixels wide (turned upright by
// its orientation tag); a null image when it cannot be decoded.
QCoro::Task<QImage> loadThumbnailImage(QString path, int width);

}  // namespace zandel
