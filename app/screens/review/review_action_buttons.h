// The keep, delete and keep-only-this buttons of one photo, as the cards and
// the exact-copy rows show them.
#pragma once

#include <QToolButton>
#include <QWidget>

#include <optional>

#include "services/photos/photo_action.h"

namespace zandel {

class ReviewActionButtons : public QWidget {
  Q_OBJECT

 public:
  explicit ReviewActionButtons(QWidget* parent = nullptr);
  void bind(std::optional<PhotoAction> decision, bool keepOnlyThis);

 signals:
  void actionRequested(zandel::PhotoAction action);
  void keepOnlyThisRequested();

 private:
  QToolButton* keep_;
  QToolButton* delete_;
  QToolButton* keepOnly_;
};

}  // namespace zandel
