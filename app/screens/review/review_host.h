// What the review's models need from the page that shows them: whether it is
// still shown, and its message bars. The page answers it; tests fake it.
#pragma once

#include <QString>

#include <functional>

namespace zandel {

struct ReviewMessage {
  QString text;
  QString actionLabel;
  std::function<void()> onAction;
  int durationMs = 4000;
  QString objectName;
};

class ReviewHost {
 public:
  virtual ~ReviewHost() = default;
  virtual bool isShown() const = 0;
  virtual void showMessage(const ReviewMessage& message) = 0;
  // Drops every message bar shown or queued.
  virtual void clearMessages() = 0;
};

}  // namespace zandel
