/*
 * Builds a modal question about a download from two byte counts and reports the answer through
 * QDialog's accepted or rejected result. It starts no download itself, so the caller acts on the
 * result. The free space is optional, and that decides which of the optional rows appear.
 */
#include "screens/summary/download_cloud_files_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "l10n/app_localizations_ext.h"
#include "utils/formatters.h"
#include "widgets/modal_dialog.h"
#include "widgets/text_styles.h"
#include "widgets/widget_colors.h"
#include "zandel_ui_kit/icon_view.h"

namespace zandel {

// An unknown amount is not treated as short. With 100 needed, 99 free is short and 100 free is
// enough.
bool shortOfSpaceForDownload(std::optional<qint64> freeBytes, qint64 neededBytes) {
  return freeBytes && *freeBytes < neededBytes;
}

// The rows are created once from the arguments and there is no way to update them, so new figures
// need a new dialog.
DownloadCloudFilesDialog::DownloadCloudFilesDialog(qint64 neededBytes, std::optional<qint64> freeBytes, QWidget* parent)
    : QDialog(parent) {
  styleDialogSurface(this);
  const AppLocalizations& l10n = AppLocalizationsX::l10n();
  setObjectName(QStringLiteral("summary.downloadConfirm"));
  setWindowTitle(l10n.scanSummaryScreenDownloadCloudFilesConfirmTitle());
  setMinimumWidth(360);
  setMaximumWidth(560);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 16);
  column->setSpacing(12);
  auto* title = new QLabel(l10n.scanSummaryScreenDownloadCloudFilesConfirmTitle(), this);
  title->setObjectName(QStringLiteral("summary.downloadConfirmTitle"));
  title->setFont(textStyleFont(TextStyle::titleLarge, font()));
  title->setWordWrap(true);
  column->addWidget(title);
  auto* body = new QLabel(l10n.scanSummaryScreenDownloadCloudFilesConfirmBody(formatBytes(neededBytes)), this);
  body->setWordWrap(true);
  column->addWidget(body);
  // Without a known amount the row is left out, rather than showing a zero that would read as a
  // full disk.
  if (freeBytes) {
    auto* free = new QLabel(l10n.scanSummaryScreenDownloadCloudFilesFreeSpace(formatBytes(*freeBytes)), this);
    free->setObjectName(QStringLiteral("summary.downloadFreeSpace"));
    column->addWidget(free);
  }
  // Uses the shared test, which is false for an unknown amount, so this row can appear only below
  // the free space row.
  if (shortOfSpaceForDownload(freeBytes, neededBytes)) {
    auto* warning = new QWidget(this);
    warning->setObjectName(QStringLiteral("summary.downloadNotEnoughSpace"));
    auto* row = new QHBoxLayout(warning);
    row->setContentsMargins(0, 0, 0, 0);
    // Aligned to the top so the icon stays beside the first line when the text wraps.
    row->addWidget(new IconView(MaterialIcon::warning, &ColorScheme::error, 20, warning), 0, Qt::AlignTop);
    auto* text = new QLabel(l10n.scanSummaryScreenDownloadCloudFilesNotEnoughSpace(), warning);
    text->setWordWrap(true);
    setThemedColor(text, QPalette::WindowText, &ColorScheme::error);
    // The stretch gives the text the width the icon leaves.
    row->addWidget(text, 1);
    column->addWidget(warning);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* cancel = new QPushButton(l10n.commonCancel(), this);
  cancel->setObjectName(QStringLiteral("summary.downloadCancel"));
  cancel->setFlat(true);
  auto* confirm = new QPushButton(l10n.scanSummaryScreenDownloadCloudFilesConfirmAction(), this);
  confirm->setObjectName(QStringLiteral("summary.downloadConfirmAction"));
  // As the default button it is what Enter triggers, even when the warning is shown.
  confirm->setDefault(true);
  buttons->addWidget(cancel);
  buttons->addWidget(confirm);
  column->addLayout(buttons);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(confirm, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace zandel
