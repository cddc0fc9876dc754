/*
 * Answers thumbnail requests from a map in memory and starts a decode on a worker thread for a
 * path it does not hold. pending_ keeps a second request from starting the same decode twice. When
 * the decode ends, the path moves from pending_ to images_ and loaded tells callers to ask again.
 */
#include "screens/commit/row_thumbnail_loader.h"

#include <QImageReader>
#include <QPointer>

#include "services/core/async.h"
#include "services/core/off_thread.h"

namespace zandel {
namespace {

QCoro::Task<> decodeInto(QPointer<RowThumbnailLoader> loader, QString path, int width,
                         std::function<void(const QString&, QImage)> store) {
  auto decoding = onWorkerThread([path, width] { return RowThumbnailLoader::decodeSquare(path, width); });
  QImage image = co_await std::move(decoding);
  // The loader may have been destroyed during the decode. The store callback dereferences its own
  // pointer unchecked and relies on this test.
  if (loader) store(path, std::move(image));
}

}  // namespace

RowThumbnailLoader::RowThumbnailLoader(int decodeWidth, QObject* parent) : QObject(parent), decodeWidth_(decodeWidth) {}

std::optional<QImage> RowThumbnailLoader::image(const QString& path) {
  if (const auto found = images_.constFind(path); found != images_.cend()) return *found;
  if (!pending_.contains(path)) {
    pending_.insert(path);
    const QPointer<RowThumbnailLoader> self(this);
    spawnDetached(decodeInto(self, path, decodeWidth_,
                             [self](const QString& decoded, QImage image) {
                               self->pending_.remove(decoded);
                               // A null image is stored as well, so a file that failed to decode
                               // is not tried again.
                               self->images_.insert(decoded, std::move(image));
                               emit self->loaded(decoded);
                             }),
                  QStringLiteral("commit_thumbnail"));
  }
  return std::nullopt;
}

QImage RowThumbnailLoader::decodeSquare(const QString& path, int width) {
  QImageReader reader(path);
  reader.setAutoTransform(true);
  const QSize size = reader.size();
  if (size.isValid() && size.width() > 0 && size.height() > 0) {
    // The short side becomes `width`, so the square crop fills the cell.
    const double scale = double(width) / std::min(size.width(), size.height());
    // For 4000 x 3000 and width 100 the scale is 1/30 and the reader delivers 133 x 100; smaller
    // images are not enlarged.
    if (scale < 1.0) reader.setScaledSize(QSize(qRound(size.width() * scale), qRound(size.height() * scale)));
  }
  QImage image = reader.read();
  if (image.isNull()) return {};
  const int side = std::min(image.width(), image.height());
  image = image.copy((image.width() - side) / 2, (image.height() - side) / 2, side, side);
  // Still needed when the header gave no size and the image was read at full resolution.
  if (side > width) image = image.scaled(width, width, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return image;
}

}  // namespace zandel
