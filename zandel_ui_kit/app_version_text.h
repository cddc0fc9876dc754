// The application's version line ("Version 1.1.0 (7)"), in the small body
// text style.
#pragma once

#include <QLabel>

#include <functional>
#include <optional>

namespace zandel {

class AppVersionText : public QLabel {
  Q_OBJECT

 public:
  // `labelFor` turns the version text into the shown line.
  explicit AppVersionText(std::function<QString(const QString&)> labelFor, QWidget* parent = nullptr);

  // "1.1.0 (7)", or "1.1.0" when the build number is empty.
  static QString versionText(const QString& version, const QString& buildNumber);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void refresh();

  std::function<QString(const QString&)> labelFor_;
  bool hiddenForNoVersion_ = false;
};

}  // namespace zandel
