#include "heif_image_plugin.h"

#include "heif_image_handler.h"

namespace zandel {

QImageIOPlugin::Capabilities HeifImagePlugin::capabilities(QIODevice* device, const QByteArray& format) const {
  const QByteArray lower = format.toLower();
  const bool ours = lower == "heic" || lower == "heif" || lower == "heics" || lower == "heifs" || lower == "hif";
  if (!format.isEmpty() && !ours) return {};
  if (!device || !device->isReadable()) return ours ? CanRead : Capabilities();
  // By content, also for a ".heic" name: a JPEG saved under that name is
  // left to the JPEG reader.
  return HeifImageHandler::looksLikeHeif(device->peek(32)) ? CanRead : Capabilities();
}

QImageIOHandler* HeifImagePlugin::create(QIODevice* device, const QByteArray& format) const {
  auto* handler = new HeifImageHandler;
  handler->setDevice(device);
  handler->setFormat(format.isEmpty() ? QByteArray("heic") : format);
  return handler;
}

}  // namespace zandel
