// The one place to edit the whole settings record, switch usage counting on
// or off, and reach the diagnostics, reset, sharing, rating and about actions.
// Every edit is applied at once and saved; there is no separate save.
#pragma once

#include <QCoro/QCoroTask>
#include <QSet>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

#include "services/settings/app_settings.h"

class QScrollArea;
class QVBoxLayout;

namespace zandel {

class PageHeader;

// 16 px up to an available width of 752 px, else what centres a 720 px column.
int settingsSideMargin(int availableWidth);

class SettingsScreen : public QWidget {
  Q_OBJECT

 public:
  explicit SettingsScreen(QWidget* parent = nullptr);
  ~SettingsScreen() override;

  const AppSettings& settings() const { return settings_; }
  bool loaded() const { return loaded_; }
  int sideMargin() const;

  // Applies one edit: counts the changed settings, moves the theme and
  // language notifiers and saves.
  QCoro::Task<> update(AppSettings next);

  // The actions of the diagnostics, reset and about cards.
  QCoro::Task<> shareDiagnostics();
  QCoro::Task<> saveDiagnostics();
  QCoro::Task<> emailSupport();
  QCoro::Task<> clearDiagnostics();
  QCoro::Task<> resetAllSettings();
  QCoro::Task<> resetKeptPhotos();
  QCoro::Task<> replayCoachMarks();

  // The engine's kept-photo calls (tests replace them); empty restores them.
  struct KeptPhotoCalls {
    std::function<QCoro::Task<std::int64_t>()> count;
    std::function<QCoro::Task<std::int64_t>()> reset;
  };
  static void setKeptPhotoCallsForTesting(KeptPhotoCalls calls);

 signals:
  void rebuilt();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QCoro::Task<> load();
  void refreshDiagnosticsSize();
  void removeRecent(const QString& path);
  void edit(const AppSettings::Changes& changes);
  // A control's callback that edits one field of the record.
  template <typename T>
  std::function<void(T)> editOf(std::optional<T> AppSettings::Changes::*field);
  void rebuild();
  void applyMargins();
  QWidget* buildCards();

  AppSettings settings_;
  AppSettings baseline_;
  bool usageEnabled_ = false;
  bool loaded_ = false;
  qint64 diagnosticsBytes_ = 0;
  PageHeader* header_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* body_ = nullptr;
  QSet<QString> openSections_;
  // The collapsible card being opened or closed while the cards are made anew.
  QString toggledSection_;
};

}  // namespace zandel
