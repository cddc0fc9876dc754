// Random identifiers: lower-case hexadecimal from the system's secure source.
#pragma once

#include <QString>

namespace zandel {

QString randomHexId(int digits);

}  // namespace zandel
