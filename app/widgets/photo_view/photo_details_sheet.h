// A photo's file facts and capture facts, the content of the details sheet.
// The capture facts are read from the file once, when the sheet is made.
#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>

#include <optional>

#include "services/photos/photo_details.h"
#include "wire/photo_dto.h"

class QDialog;
class QGridLayout;
class QLabel;
class QVBoxLayout;

namespace zandel {

// "2024-03-09 07:05" in local time, or none without a capture time.
std::optional<QString> capturedText(std::optional<qint64> takenAt);

// The capture-fact rows present in `details`, as (label, value), in order.
QList<QPair<QString, QString>> captureFactRows(const PhotoDetails& details);

class PhotoDetailsSheet : public QWidget {
  Q_OBJECT

 public:
  explicit PhotoDetailsSheet(PhotoDto photo, QWidget* parent = nullptr);

  // Replaces the reader of the capture facts (tests).
  using DetailsLoader = std::function<QCoro::Task<PhotoDetails>(QString path)>;
  PhotoDetailsSheet(PhotoDto photo, DetailsLoader loader, QWidget* parent = nullptr);

  bool factsLoaded() const { return factsLoaded_; }
  // The height that shows the whole sheet at `width`, wrapped lines included.
  int neededHeight(int width) const;

 signals:
  // The capture facts are shown (or their read failed): the sheet grew.
  void factsShown();

 private:
  QCoro::Task<> loadFacts(DetailsLoader loader);
  // The value's label.
  QLabel* addRow(QGridLayout* grid, const QString& label, const QString& value);

  PhotoDto photo_;
  QVBoxLayout* column_;
  QWidget* content_ = nullptr;
  QWidget* progress_ = nullptr;
  QGridLayout* facts_;
  bool factsLoaded_ = false;
};

// Shows the sheet in a modal panel along the bottom of `parent`'s window, as
// tall as its contents (up to two thirds of the window) and growing with them
// when the capture facts arrive. An empty `loader` reads them from the file.
QDialog* showPhotoDetailsSheet(const PhotoDto& photo, QWidget* parent, PhotoDetailsSheet::DetailsLoader loader = {});

}  // namespace zandel
