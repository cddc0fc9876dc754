#include "services/phone_libraries/photo_access_status.h"

#include <array>

namespace zandel {
namespace {

constexpr std::array<const char*, 5> kNames{"authorized", "limited", "restricted", "notDetermined", "denied"};

}  // namespace

QString enumText(PhotoAccessStatus status) {
  return QStringLiteral("PhotoAccessStatus.") + QLatin1String(kNames[static_cast<size_t>(status)]);
}

PhotoAccessStatus photoAccessStatusFromText(const QString& text) {
  // "denied" is never sent as such; it is what every other answer means.
  for (size_t i = 0; i < kNames.size() - 1; ++i) {
    if (text == QLatin1String(kNames[i])) return static_cast<PhotoAccessStatus>(i);
  }
  return PhotoAccessStatus::denied;
}

}  // namespace zandel
