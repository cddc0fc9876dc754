// The one place to edit the whole settings record, switch usage counting on
// or off, and reach the diagnostics, reset, sharing, rating and about actions.
// Every edit is applied at once and saved; there is no separate save.
//
// The cards are made once the stored record has loaded. An edit writes the
// new record into the controls where they stand, and another language
// rewrites their texts, so the focus stays where it was; only the rows of a
// list that changed, and the insides of a card that opens, are made anew.
#pragma once

#include <QCoro/QCoroTask>
#include <QSet>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "services/settings/app_settings.h"
#include "zandel_ui_kit/material_icon.h"

class QComboBox;
class QScrollArea;
class QVBoxLayout;

namespace zandel {

class ControlBindings;
class PageHeader;
class SensitivityTile;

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
  // The stored settings are shown.
  void ready();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  using Text = std::function<QString()>;
  using Fill = void (SettingsScreen::*)(QVBoxLayout* content, QWidget* body);

  QCoro::Task<> load();
  void refreshDiagnosticsSize();
  void removeRecent(const QString& path);
  void edit(const AppSettings::Changes& changes);
  // A control's callback that edits one field of the record.
  template <typename T>
  std::function<void(T)> editOf(std::optional<T> AppSettings::Changes::*field);
  // A control's view of one field of the record as it is now.
  std::function<bool()> valueOf(bool AppSettings::*field) const;
  void applyMargins();
  // The cards in their order, each filling its card's column, and the parts
  // they share.
  QWidget* buildCards();
  void sensitivityCard(QVBoxLayout* content, QWidget* body);
  void reviewSuggestionsCard(QVBoxLayout* content, QWidget* body);
  void keeperCard(QVBoxLayout* content, QWidget* body);
  void scopeCard(QVBoxLayout* content, QWidget* body);
  void appearanceCard(QVBoxLayout* content, QWidget* body);
  void dataPrivacyCard(QVBoxLayout* content, QWidget* body);
  void recentCard(QVBoxLayout* content, QWidget* body);
  void diagnosticsCard(QVBoxLayout* content, QWidget* body);
  void resetCard(QVBoxLayout* content, QWidget* body);
  void shareAndRateCard(QVBoxLayout* content, QWidget* body);
  void aboutCard(QVBoxLayout* content, QWidget* body);
  SensitivityTile* sensitivityTile(Text title, Text description, Text low, Text high, const QString& prefix, bool blur,
                                   QWidget* body);
  QWidget* keepCountStepper(const QString& name, Text text, qint64 AppSettings::*count,
                            std::optional<qint64> AppSettings::Changes::*field, QWidget* body);
  QWidget* fileTypeChips(QWidget* body);
  QComboBox* languageChoice(QWidget* body);
  QWidget* autoEmptyTrashRow(QWidget* body);
  QWidget* recentRow(const QString& path, QWidget* parent);
  // Adds a card whose header opens and closes it to `column`; `fill` makes
  // its rows each time it opens.
  void collapsibleCard(const QString& id, MaterialIcon icon, Text title, Fill fill, QWidget* body, QVBoxLayout* column);

  AppSettings settings_;
  AppSettings baseline_;
  bool usageEnabled_ = false;
  bool loaded_ = false;
  qint64 diagnosticsBytes_ = 0;
  PageHeader* header_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* body_ = nullptr;
  QSet<QString> openSections_;
  std::unique_ptr<ControlBindings> bindings_;
};

}  // namespace zandel
