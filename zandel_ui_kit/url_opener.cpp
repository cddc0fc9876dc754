/*
 * Passes a valid address to the replacement function in a static slot or, while that is empty, to
 * QDesktopServices.
 */
#include "zandel_ui_kit/url_opener.h"

#include <QDesktopServices>

namespace zandel {
namespace {

// Returned by reference so that the setter can assign to it.
std::function<bool(const QUrl&)>& openerSlot() {
  static std::function<bool(const QUrl&)> opener;
  return opener;
}

}  // namespace

bool openExternalUrl(const QUrl& url) {
  if (!url.isValid()) return false;
  if (const auto& opener = openerSlot()) return opener(url);
  return QDesktopServices::openUrl(url);
}

void setUrlOpenerForTesting(std::function<bool(const QUrl&)> opener) { openerSlot() = std::move(opener); }

}  // namespace zandel
