// Range labels: raw numbers never leave the machine, only these labels do.
#pragma once

#include <QString>

namespace zandel {

// "0", "1-10", ..., "100k+": the first inclusive upper edge that holds the count.
QString photoRange(qint64 count);
// "<10s" ... "1h+", on whole seconds.
QString durationRange(qint64 milliseconds);
// "<100MB" ... "20GB+"; a value on an edge takes the next label.
QString sizeRange(qint64 bytes);
// Photos per second: "<10", "10-50", "50-100", "100-500", "500+".
QString scanRate(qint64 photos, qint64 milliseconds);

}  // namespace zandel
