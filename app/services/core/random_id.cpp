/*
 * Maps one draw from 0 to 15 to each position, so 8 digits carry 32 random bits.
 */
#include "services/core/random_id.h"

#include <QRandomGenerator>

namespace zandel {

QString randomHexId(int digits) {
  static constexpr char16_t kDigits[] = u"0123456789abcdef";
  QString out(digits, Qt::Uninitialized);
  auto* rng = QRandomGenerator::system();
  for (int i = 0; i < digits; ++i) out[i] = QChar(kDigits[rng->bounded(16)]);
  return out;
}

}  // namespace zandel
