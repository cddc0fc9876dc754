// Opens addresses in the system's handler (browser, mail program).
#pragma once

#include <QUrl>

#include <functional>

namespace zandel {

// True when the system accepted the address.
bool openExternalUrl(const QUrl& url);

// Replaces the system's handler (tests); an empty function restores it.
void setUrlOpenerForTesting(std::function<bool(const QUrl&)> opener);

}  // namespace zandel
