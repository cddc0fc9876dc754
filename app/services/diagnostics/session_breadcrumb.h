// The session marker `logs/session.json`: present while the application runs,
// deleted on a clean shutdown, so a left-over file means the last run ended
// abnormally.
#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <optional>

#include "services/core/clock.h"

namespace zandel {

enum class SessionPhase { starting, idle, scanning, reviewing, committing };

QString sessionPhaseName(SessionPhase phase);

class SessionBreadcrumb {
 public:
  // The previous session's record, keys in file order.
  using Record = QList<QPair<QString, QVariant>>;

  static SessionBreadcrumb& instance();

  // Reads a left-over marker into `previous`, then starts this session's file.
  QCoro::Task<> start();
  // Sets the phase and, when active, rewrites the file before returning.
  QCoro::Task<> setPhase(SessionPhase phase, std::optional<QString> lastEvent = std::nullopt);
  QCoro::Task<> markCleanShutdown();
  void clearPrevious() { previous_.reset(); }

  SessionPhase phase() const { return phase_; }
  const std::optional<Record>& previous() const { return previous_; }
  // A value of the previous record, or an invalid QVariant.
  QVariant previousValue(const QString& key) const;

  static void resetForTesting();

 private:
  SessionBreadcrumb();
  void writeFile(const std::optional<QString>& lastEvent);

  std::optional<QString> file_;
  bool active_ = false;
  SessionPhase phase_ = SessionPhase::starting;
  Clock::TimePoint startedAt_;
  std::optional<Record> previous_;
};

}  // namespace zandel
