/*
 * Reads and writes go through the same fixed key, so each write replaces the text the next read
 * returns, and both first wait for the shared preferences store.
 */
#include "services/usage/usage_prefs_store.h"

#include "services/storage/preferences_store.h"

namespace zandel {

QCoro::Task<std::optional<QString>> UsagePrefsStore::read() {
  PreferencesStore* prefs = co_await PreferencesStore::obtain();
  co_return prefs->getString(QString::fromLatin1(kKey));
}

QCoro::Task<> UsagePrefsStore::write(QString text) {
  PreferencesStore* prefs = co_await PreferencesStore::obtain();
  const QString key = QString::fromLatin1(kKey);
  co_await prefs->setString(key, std::move(text));
}

}  // namespace zandel
