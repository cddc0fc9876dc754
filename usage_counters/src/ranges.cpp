#include "usage_counters/src/ranges.h"

#include <cmath>
#include <iterator>

namespace zandel {
namespace {

// The label at the index of the first edge greater than the value; the last
// label when none is (there is one label more than there are edges).
template <size_t N>
QString byEdges(qint64 value, const qint64 (&edges)[N], const char* const (&labels)[N + 1]) {
  for (size_t i = 0; i < N; ++i) {
    if (edges[i] > value) return QString::fromLatin1(labels[i]);
  }
  return QString::fromLatin1(labels[N]);
}

}  // namespace

QString photoRange(qint64 count) {
  static constexpr qint64 kEdges[] = {0, 10, 50, 100, 500, 1000, 5000, 10000, 25000, 50000, 100000};
  static constexpr const char* kLabels[] = {"0",     "1-10",   "11-50",   "51-100",  "101-500",  "501-1k",
                                            "1k-5k", "5k-10k", "10k-25k", "25k-50k", "50k-100k", "100k+"};
  for (size_t i = 0; i < std::size(kEdges); ++i) {
    if (count <= kEdges[i]) return QString::fromLatin1(kLabels[i]);
  }
  return QString::fromLatin1(kLabels[std::size(kEdges)]);
}

QString durationRange(qint64 milliseconds) {
  static constexpr qint64 kEdges[] = {10, 30, 60, 120, 300, 900, 1800, 3600};
  static constexpr const char* kLabels[] = {"<10s",  "10-30s", "30-60s", "1-2m", "2-5m",
                                            "5-15m", "15-30m", "30-60m", "1h+"};
  return byEdges(milliseconds / 1000, kEdges, kLabels);
}

QString sizeRange(qint64 bytes) {
  static constexpr qint64 kEdges[] = {104857600LL, 524288000LL, 1073741824LL, 5368709120LL, 21474836480LL};
  static constexpr const char* kLabels[] = {"<100MB", "100-500MB", "0.5-1GB", "1-5GB", "5-20GB", "20GB+"};
  return byEdges(bytes, kEdges, kLabels);
}

QString scanRate(qint64 photos, qint64 milliseconds) {
  if (milliseconds < 1) return QStringLiteral("500+");
  const double rate = static_cast<double>(photos) * 1000.0 / static_cast<double>(milliseconds);
  if (rate < 10) return QStringLiteral("<10");
  if (rate < 50) return QStringLiteral("10-50");
  if (rate < 100) return QStringLiteral("50-100");
  if (rate < 500) return QStringLiteral("100-500");
  return QStringLiteral("500+");  // also when the rate is not a number
}

}  // namespace zandel
