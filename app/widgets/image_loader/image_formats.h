// The image formats the application reads beyond Qt's own plugins: HEIC and
// HEIF through a reader on libheif, linked into the program.
#pragma once

namespace zandel {

// Makes sure the built-in readers are linked in; every QImageReader of the
// process then knows them. Cheap; call it from anything that decodes photos.
void importImageFormats();

}  // namespace zandel
