/*
 * Keeps one replaceable callback in a function-local static; with none installed a retry does
 * nothing.
 */
#include "widgets/coach_mark_retry.h"

namespace zandel {
namespace {

std::function<void()>& handler() {
  static std::function<void()> h;
  return h;
}

}  // namespace

void retryPendingCoachMarks() {
  if (handler()) handler()();
}

void setCoachMarkRetryHandler(std::function<void()> h) { handler() = std::move(h); }

}  // namespace zandel
