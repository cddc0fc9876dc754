#include "screens/scan/scan_progress_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "l10n/app_localizations_ext.h"
#include "screens/scan/scan_status.h"
#include "services/core/signal_wait.h"
#include "utils/formatters.h"
#include "widgets/button_styles.h"
#include "widgets/circular_progress.h"
#include "widgets/modal_dialog.h"
#include "widgets/text_styles.h"
#include "widgets/widget_colors.h"

namespace zandel {

namespace {

ScanProgressOutcome cancelledOutcome() { return {std::nullopt, nullptr, true}; }

}  // namespace

QProgressBar* newScanProgressBar(QWidget* parent) {
  auto* bar = new QProgressBar(parent);
  bar->setObjectName(QStringLiteral("scan.progressBar"));
  bar->setRange(0, 1000);
  bar->setTextVisible(false);
  bar->setFixedHeight(4);
  setThemedStyleSheet(bar, [](const ColorScheme& c) {
    return QStringLiteral(
               "QProgressBar { border: none; border-radius: 2px; background: %1; }"
               "QProgressBar::chunk { border-radius: 2px; background: %2; }")
        .arg(cssColor(c.outlineVariant), cssColor(c.primary));
  });
  return bar;
}

ScanProgressDialog::ScanProgressDialog(ScanEventStream events, QString title, QWidget* parent)
    : QDialog(parent), events_(std::move(events)), startedAt_(Clock::now()) {
  styleDialogSurface(this);
  setObjectName(QStringLiteral("scan.progressDialog"));
  setModal(true);
  setWindowTitle(title);
  setMinimumWidth(360);
  const auto& l = AppLocalizationsX::l10n();

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 16);
  column->setSpacing(16);
  auto* titleLabel = new QLabel(title, this);
  titleLabel->setObjectName(QStringLiteral("scan.progressTitle"));
  titleLabel->setWordWrap(true);
  applyTextStyle(titleLabel, TextStyle::titleLarge);
  column->addWidget(titleLabel);

  bar_ = newScanProgressBar(this);
  column->addWidget(bar_);
  spinner_ = new CircularProgress(this, 36);
  spinner_->setObjectName(QStringLiteral("scan.progressSpinner"));
  column->addWidget(spinner_, 0, Qt::AlignHCenter);

  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("scan.progressStatus"));
  status_->setWordWrap(true);
  applyTextStyle(status_, TextStyle::titleSmall);
  column->addWidget(status_);
  elapsedLabel_ = new QLabel(this);
  elapsedLabel_->setObjectName(QStringLiteral("scan.progressElapsed"));
  applyTextStyle(elapsedLabel_, TextStyle::bodySmall);
  column->addSpacing(-8);
  column->addWidget(elapsedLabel_);

  auto* buttons = new QDialogButtonBox(this);
  auto* cancelButton = buttons->addButton(l.commonCancel(), QDialogButtonBox::RejectRole);
  cancelButton->setObjectName(QStringLiteral("scan.progressCancel"));
  cancelButton->setAutoDefault(false);
  styleTextButton(cancelButton);
  connect(cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
  column->addWidget(buttons);

  timer_ = new QTimer(this);
  timer_->setInterval(1000);
  connect(timer_, &QTimer::timeout, this, &ScanProgressDialog::refreshElapsed);
  timer_->start();
  refresh();
  listen();
}

ScanProgressDialog::~ScanProgressDialog() {
  // Whatever closed it, nothing keeps listening.
  listening_ = false;
  events_.cancel();
}

QCoro::Task<> ScanProgressDialog::listen() {
  QPointer<ScanProgressDialog> self(this);
  ScanEventStream* events = &events_;
  try {
    while (true) {
      auto next = events->next();
      std::optional<ScanEventDto> event = co_await std::move(next);
      if (!self || !listening_) co_return;
      if (!event) break;
      if (event->isDone()) {
        summary_ = event->asDone().summary;
        continue;
      }
      const auto& progress = event->asProgress();
      phase_ = QString::fromStdString(progress.phase);
      at_ = progress.current;
      total_ = progress.total;
      if (isVisible()) refresh();
    }
  } catch (...) {
    if (!self || !listening_) co_return;
    finish(ScanProgressOutcome{std::nullopt, std::current_exception(), false});
    co_return;
  }
  finish(ScanProgressOutcome{summary_, nullptr, false});
}

void ScanProgressDialog::cancel() {
  listening_ = false;
  events_.cancel();
  finish(cancelledOutcome());
}

void ScanProgressDialog::reject() { cancel(); }

void ScanProgressDialog::finish(ScanProgressOutcome outcome) {
  if (outcome_) return;
  listening_ = false;
  timer_->stop();
  outcome_ = std::move(outcome);
  emit outcomeReady();
  done(outcome_->cancelled ? QDialog::Rejected : QDialog::Accepted);
}

void ScanProgressDialog::refreshElapsed() {
  if (outcome_) return;
  elapsed_ = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - startedAt_);
  refresh();
}

void ScanProgressDialog::refresh() {
  const auto& l = AppLocalizationsX::l10n();
  const std::optional<double> fraction = scanDialogProgressFraction(phase_, at_, total_);
  bar_->setVisible(fraction.has_value());
  spinner_->setVisible(!fraction);
  if (fraction) bar_->setValue(int(*fraction * 1000));
  status_->setText(scanDialogStatusText(l, phase_, at_, total_));
  elapsedLabel_->setText(l.scanScreenElapsedTime(formatElapsed(elapsed_)));
}

QCoro::Task<ScanProgressOutcome> showScanProgressDialog(QWidget* context, QString title, ScanEventStream events) {
  QPointer<ScanProgressDialog> dialog = new ScanProgressDialog(std::move(events), std::move(title), context);
  dialog->open();
  if (!dialog->outcome()) {
    // The outcome, or the dialog destroyed with its window before one.
    auto closed = std::make_shared<PendingSignal>();
    QObject::connect(dialog.data(), &ScanProgressDialog::outcomeReady, closed.get(),
                     [c = closed.get()] { c->complete(); });
    QObject::connect(dialog.data(), &QObject::destroyed, closed.get(), [c = closed.get()] { c->complete(); });
    auto wait = closed->wait();
    co_await std::move(wait);
  }
  if (!dialog || !dialog->outcome()) co_return cancelledOutcome();
  ScanProgressOutcome outcome = *dialog->outcome();
  dialog->deleteLater();
  co_return outcome;
}

}  // namespace zandel
