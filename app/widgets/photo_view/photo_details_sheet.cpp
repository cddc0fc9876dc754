/*
 * Shows what is known about one photo as rows of selectable text, in a dialog at the bottom of the
 * window. The rows from PhotoDto are there at once; the capture facts come from a loader that
 * loadFacts() awaits while a turning arc holds their place. When they are in, or the read has
 * failed, factsShown is emitted and showPhotoDetailsSheet() fits the dialog to the new height.
 * That measurement relies on rows being shown as soon as they are added.
 */
#include "widgets/photo_view/photo_details_sheet.h"

#include <QDateTime>
#include <QDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "l10n/app_localizations_ext.h"
#include "services/core/async.h"
#include "utils/formatters.h"
#include "widgets/text_styles.h"
#include "widgets/widget_colors.h"

namespace zandel {
namespace {

// A small turning arc while the capture facts are read.
class BusyIndicator : public QWidget {
 public:
  explicit BusyIndicator(QWidget* parent) : QWidget(parent), turn_(new QVariantAnimation(this)) {
    // The 24 px of the indicator with 12 px above and below, 48 in all.
    setFixedHeight(24 + 2 * 12);
    turn_->setStartValue(0.0);
    turn_->setEndValue(360.0);
    turn_->setDuration(1000);
    // Turns without end; the animation is a child and stops when the indicator is deleted.
    turn_->setLoopCount(-1);
    connect(turn_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    turn_->start();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(palette().color(QPalette::Highlight), 3);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const QRectF box(QRectF(rect()).center() - QPointF(10, 10), QSizeF(20, 20));
    // Qt counts arcs in sixteenths of a degree, counter-clockwise, so the minus makes it turn
    // clockwise. At 90 degrees the arc starts at -1440 and spans 4320, three quarters of the
    // circle.
    painter.drawArc(box, int(-turn_->currentValue().toDouble() * 16), 270 * 16);
  }

 private:
  QVariantAnimation* turn_;
};

}  // namespace

// Takes seconds since the epoch and gives local time. Only a missing value yields nothing; 0 is a
// real time and is formatted.
std::optional<QString> capturedText(std::optional<qint64> takenAt) {
  if (!takenAt) return std::nullopt;
  return QDateTime::fromSecsSinceEpoch(*takenAt).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Adds a row only for a fact that is present, in a fixed order, so an empty list means that
// nothing at all was found. loadFacts() shows its notice in that case.
QList<QPair<QString, QString>> captureFactRows(const PhotoDetails& d) {
  const AppLocalizations& l10n = AppLocalizationsX::l10n();
  QList<QPair<QString, QString>> rows;
  // One side alone says nothing useful, so both are needed: 4000 and 3000 give "4000 × 3000".
  if (d.width && d.height) {
    rows.append({l10n.photoViewerResolution(), QStringLiteral("%1 × %2").arg(*d.width).arg(*d.height)});
  }
  QStringList camera;
  if (d.make) camera.append(*d.make);
  if (d.model) camera.append(*d.model);
  // Make and model share one row; if one is missing the other stands alone, with no stray space.
  if (!camera.isEmpty()) rows.append({l10n.photoViewerCamera(), camera.join(u' ')});
  if (d.iso) rows.append({l10n.photoViewerIso(), *d.iso});
  if (d.exposure) rows.append({l10n.photoViewerShutterSpeed(), formatShutterSpeed(*d.exposure)});
  if (d.fNumber) rows.append({l10n.photoViewerAperture(), formatAperture(*d.fNumber)});
  if (d.focalLength) rows.append({l10n.photoViewerFocalLength(), formatFocalLength(*d.focalLength)});
  if (d.dateTaken) rows.append({l10n.photoViewerExifDateTaken(), *d.dateTaken});
  return rows;
}

PhotoDetailsSheet::PhotoDetailsSheet(PhotoDto photo, QWidget* parent)
    : PhotoDetailsSheet(
          std::move(photo), [](QString path) { return loadPhotoDetails(path); }, parent) {}

// The loader can be replaced by the caller. photo has been moved from by the time the body runs,
// so everything below reads photo_.
PhotoDetailsSheet::PhotoDetailsSheet(PhotoDto photo, DetailsLoader loader, QWidget* parent)
    : QWidget(parent), photo_(std::move(photo)) {
  setObjectName(QStringLiteral("photoDetails.sheet"));
  const AppLocalizations& l10n = AppLocalizationsX::l10n();
  setAccessibleName(l10n.coachMarkPhotoDetailsTitle());
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  // It holds no control: the keyboard scrolls it, read as the sheet's title.
  scroll->setAccessibleName(l10n.coachMarkPhotoDetailsTitle());
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  outer->addWidget(scroll);
  auto* content = new QWidget(scroll);
  // addRow() makes its labels children of content_, so this has to be set before the first row.
  content_ = content;
  scroll->setWidget(content);
  column_ = new QVBoxLayout(content);
  column_->setContentsMargins(20, 16, 20, 24);
  column_->setSpacing(0);

  auto* title = new QLabel(l10n.coachMarkPhotoDetailsTitle(), content);
  title->setObjectName(QStringLiteral("photoDetails.title"));
  QFont titleFont = title->font();
  titleFont.setPixelSize(22);
  title->setFont(titleFont);
  title->setTextInteractionFlags(Qt::TextSelectableByMouse);
  column_->addWidget(title);
  column_->addSpacing(12);

  auto* fileRows = new QGridLayout;
  // The same 110 px as the fixed label width in addRow() and the facts grid below, so the values
  // of both grids line up.
  fileRows->setColumnMinimumWidth(0, 110);
  fileRows->setColumnStretch(1, 1);
  fileRows->setHorizontalSpacing(0);
  fileRows->setVerticalSpacing(0);
  const QString path = QString::fromStdString(photo_.path);
  showNamesAndPaths(addRow(fileRows, l10n.photoViewerFileName(), QFileInfo(path).fileName()));
  showNamesAndPaths(addRow(fileRows, l10n.photoViewerPath(), path));
  if (const auto format = fileFormatLabel(path)) addRow(fileRows, l10n.photoViewerFileFormat(), *format);
  addRow(fileRows, l10n.photoViewerFileSize(), formatBytes(photo_.sizeBytes));
  addRow(fileRows, l10n.photoViewerCaptured(), capturedText(photo_.takenAt).value_or(l10n.commonUnknown()));
  column_->addLayout(fileRows);

  auto* divider = new QFrame(content);
  divider->setFrameShape(QFrame::HLine);
  divider->setFixedHeight(24);
  divider->setForegroundRole(QPalette::Midlight);
  column_->addWidget(divider);

  progress_ = new BusyIndicator(content);
  progress_->setObjectName(QStringLiteral("photoDetails.loading"));
  column_->addWidget(progress_);

  facts_ = new QGridLayout;
  facts_->setColumnMinimumWidth(0, 110);
  facts_->setColumnStretch(1, 1);
  facts_->setHorizontalSpacing(0);
  facts_->setVerticalSpacing(0);
  column_->addLayout(facts_);
  column_->addStretch(1);
  // Comes last because the coroutine starts running right here: a loader that finishes without
  // waiting takes loadFacts() to its end inside this constructor, and it uses progress_, facts_
  // and content_.
  spawnDetached(loadFacts(std::move(loader)), QStringLiteral("photo_details_sheet"));
}

QCoro::Task<> PhotoDetailsSheet::loadFacts(DetailsLoader loader) {
  // The sheet can be closed and deleted during the read. The loader is taken by value, so it lives
  // in the coroutine until the read is over.
  QPointer<PhotoDetailsSheet> self(this);
  std::optional<PhotoDetails> details;
  try {
    auto read = loader(QString::fromStdString(photo_.path));
    details = co_await std::move(read);
  } catch (...) {
    // A failed read shows nothing below the divider.
  }
  // From here on members are used, which is only possible if the sheet still exists.
  if (!self) co_return;
  // deleteLater() acts on a later turn of the event loop; hiding it now takes its 48 px out of the
  // layout before factsShown has the sheet measured.
  progress_->hide();
  progress_->deleteLater();
  progress_ = nullptr;
  if (details) {
    const auto rows = captureFactRows(*details);
    for (const auto& [label, value] : rows) addRow(facts_, label, value);
    // A read that worked but found nothing gets a notice, unlike a failed read, which leaves this
    // part empty.
    if (rows.isEmpty()) {
      auto* none = new QLabel(AppLocalizationsX::l10n().photoViewerNoExifMetadata(), content_);
      none->setObjectName(QStringLiteral("photoDetails.noExif"));
      none->setTextInteractionFlags(Qt::TextSelectableByMouse);
      facts_->addWidget(none, 0, 0, 1, 2);
      none->show();
    }
  }
  // Set before the signal so that slots already see it, and after a failed read too: it means the
  // loading is over.
  factsLoaded_ = true;
  emit factsShown();
}

int PhotoDetailsSheet::neededHeight(int width) const {
  QLayout* layout = content_->layout();
  // Rows may have just been added; this makes the layout take them into account before it is asked
  // for a height.
  layout->activate();
  // The labels wrap, so a narrower sheet is a taller one: width has to be the width the sheet will
  // really get.
  return layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->totalSizeHint().height();
}

// parent must not be null; any widget in the window will do. An empty loader selects the default
// one. The dialog deletes itself when closed, so a caller that keeps the pointer has to watch for
// that.
QDialog* showPhotoDetailsSheet(const PhotoDto& photo, QWidget* parent, PhotoDetailsSheet::DetailsLoader loader) {
  QWidget* window = parent->window();
  auto* dialog = new QDialog(window);
  dialog->setObjectName(QStringLiteral("swipe.detailsSheet"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* sheet = loader ? new PhotoDetailsSheet(photo, std::move(loader), dialog) : new PhotoDetailsSheet(photo, dialog);
  layout->addWidget(sheet);
  // Sized to what it shows, at the bottom of the window.
  const auto fit = [dialog, sheet, window = QPointer<QWidget>(window)] {
    if (!window) return;
    const QRect area = window->geometry();
    const int width = std::min(640, area.width());
    // At most two thirds of the window; a longer sheet scrolls.
    const int height = std::min(area.height() * 2 / 3, sheet->neededHeight(width));
    // For a 1000 x 900 window at (100, 50) and a sheet needing 420 px: width 640, x = 100 + 180 =
    // 280, y = 949 + 1 - 420 = 530, so the dialog ends at 950, the window's lower edge.
    dialog->setGeometry(area.x() + (area.width() - width) / 2, area.bottom() + 1 - height, width, height);
  };
  // Needed besides the connection: facts that loaded inside the constructor sent their signal
  // before anyone could listen.
  fit();
  // With the dialog as context the connection ends with it, so the plain pointers held by fit stay
  // valid whenever it runs.
  QObject::connect(sheet, &PhotoDetailsSheet::factsShown, dialog, fit);
  dialog->open();
  return dialog;
}

QLabel* PhotoDetailsSheet::addRow(QGridLayout* grid, const QString& label, const QString& value) {
  QWidget* parent = content_;
  // An empty QGridLayout already reports one row, so the first row gets index 1 and row 0 stays
  // empty, without height.
  const int row = grid->rowCount();
  auto* name = new QLabel(label, parent);
  name->setTextInteractionFlags(Qt::TextSelectableByMouse);
  name->setForegroundRole(QPalette::PlaceholderText);  // on-surface-variant
  name->setContentsMargins(0, 4, 8, 4);
  name->setFixedWidth(110);
  name->setWordWrap(true);
  auto* text = new QLabel(value, parent);
  text->setObjectName(QStringLiteral("photoDetails.value"));
  text->setAccessibleName(label);
  text->setTextInteractionFlags(Qt::TextSelectableByMouse);
  text->setWordWrap(true);
  text->setContentsMargins(0, 4, 0, 4);
  // Aligned to the top so that a label stays level with the first line of a long, wrapped value.
  grid->addWidget(name, row, 0, Qt::AlignTop);
  grid->addWidget(text, row, 1, Qt::AlignTop);
  // Shown now, not on the next turn, so the sheet is measured with them.
  name->show();
  text->show();
  return text;
}

}  // namespace zandel
