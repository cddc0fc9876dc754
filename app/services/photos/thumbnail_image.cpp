/*
 * Decodes a preview on a worker thread, scaling while reading.
 */
#include "services/photos/thumbnail_image.h"

#include <QImageReader>

#include "services/core/off_thread.h"

namespace zandel {

QCoro::Task<QImage> loadThumbnailImage(QString path, int width) {
  auto task = onWorkerThread([path, width] {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && size.width() > width) {
      // 4000 x 3000 at width 200 gives a height of 3000 * 200 / 4000 = 150. Very wide images would
      // round down to 0, hence the minimum of 1.
      reader.setScaledSize(QSize(width, std::max(1, size.height() * width / size.width())));
    }
    return reader.read();
  });
  co_return co_await std::move(task);
}

}  // namespace zandel
