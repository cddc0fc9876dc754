// Vector images drawn once per size and device pixel ratio, then reused.
#pragma once

#include <QPixmap>
#include <QString>

namespace zandel {

// The image at `resource` (a Qt resource path) rendered to `logicalSize` at
// `devicePixelRatio`; a null pixmap when the image cannot be read.
QPixmap svgPixmap(const QString& resource, const QSize& logicalSize, double devicePixelRatio);

}  // namespace zandel
