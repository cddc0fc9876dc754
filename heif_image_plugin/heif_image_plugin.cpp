#include "heif_image_plugin.h"

#include "heif_image_handler.h"

namespace zandel {

QImageIOPlugin::Capabilities HeifImagePlugin::capabilities(QIODevice* device, const QByteArray& format) const {
  const QByteArray lower = format.toLower();
  if (lower == "heic" || lower == "heif" || lower == "heics" || lower == "heifs" || lower == "hif") return CanRead;
  if (!format.isEmpty() || !device || !device->isReadable()) return {};
  return HeifImageHandler::looksLikeHeif(device->peek(32)) ? CanRead : Capabilities();
}

QImageIOHandler* HeifImagePlugin::create(QIODevice* device, const QByteArray& format) const {
  auto* handler = new HeifImageHandler;
  handler->setDevice(device);
  handler->setFormat(format.isEmpty() ? QByteArray("heic") : format);
  return handler;
}

}  // namespace zandel
