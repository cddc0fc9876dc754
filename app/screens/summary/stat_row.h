// One row of figures on the scan summary: an icon, a label over a value and,
// when the row has a size, the size with its share of the scanned bytes.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

#include "zandel_ui_kit/material_icon.h"

class QLabel;

namespace zandel {

struct StatRowSetup {
  MaterialIcon icon = MaterialIcon::photo;
  std::optional<QColor> color;  // none: the text colour
  QString label;
  QString value;
  std::optional<qint64> bytes;  // none: no size column
  qint64 totalBytes = 0;        // 0: no share shown
  QString objectName;
};

class StatRow : public QWidget {
  Q_OBJECT

 public:
  explicit StatRow(const StatRowSetup& setup, QWidget* parent = nullptr);

  QString valueText() const;
  // "" when the row shows no size or no share.
  QString sizeText() const;
  QString shareText() const;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void applyStyle();

  QWidget* icon_ = nullptr;
  QLabel* label_ = nullptr;
  QLabel* value_ = nullptr;
  QLabel* size_ = nullptr;
  QLabel* share_ = nullptr;
};

}  // namespace zandel
