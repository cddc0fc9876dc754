/*
 * Registers the static HEIF plugin; calling the empty function keeps it linked.
 */
#include "widgets/image_loader/image_formats.h"

#include <QtPlugin>

Q_IMPORT_PLUGIN(HeifImagePlugin)

namespace zandel {

void importImageFormats() {}

}  // namespace zandel
