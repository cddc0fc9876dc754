// After a big cleanup, a banner that suggests sharing the application: never
// after the first one, at most three times, and at least 60 days apart.
#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QFrame>

#include <optional>

namespace zandel {

struct SharePromptPolicy {
  static constexpr qint64 kBigCleanupPhotos = 50;
  static constexpr qint64 kBigCleanupBytes = 524288000;
  static constexpr qint64 kMinimumGapDays = 60;
  static constexpr qint64 kMaxShows = 3;

  static bool isBigCleanup(qint64 freedBytes, qint64 deletedCount);
  static bool shouldShow(qint64 bigCleanups, bool done, const std::optional<QDateTime>& lastShown, const QDateTime& now,
                         qint64 shows);
};

class SharePromptBanner : public QFrame {
  Q_OBJECT

 public:
  SharePromptBanner(qint64 deletedCount, QWidget* parent);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QCoro::Task<> share(QWidget* anchor);
  void endForGood();
  void place();
};

// Counts a big cleanup and, when the policy allows, shows the banner over
// `context`; true when it showed. Preferences failures reach the caller.
QCoro::Task<bool> maybeShowSharePrompt(QWidget* context, qint64 freedBytes, qint64 deletedCount);

}  // namespace zandel
