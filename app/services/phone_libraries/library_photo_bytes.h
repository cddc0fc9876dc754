// The photo views' access to photos that came from a photo library: their
// mirror copy may have been evicted, so the bytes come from memory or afresh
// from the library adapter that matches the shape of the copy's path.
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

#include "wire/photo_dto.h"

namespace zandel {

// Whether `path` is a copy in one of the application's own mirror folders.
// Ordinary photos never are, whatever their folders are called.
bool isKnownCachePath(const QString& path);

// The photo's bytes from the memory cache or its library; absent when the
// path is no known copy, names no library item, or the library has nothing.
// A failure of the library read is raised and nothing is kept.
QCoro::Task<std::optional<QByteArray>> fetchPhotoBytes(PhotoDto photo);

// Starts fetching a library photo that is not in memory yet, without
// waiting; failures are ignored.
void prefetchPhotoBytes(const PhotoDto& photo);

}  // namespace zandel
