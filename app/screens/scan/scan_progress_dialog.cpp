/*
 * Shows a running scan in a modal dialog and turns its end into one ScanProgressOutcome. The event
 * stream goes to a ScanSession; its progress and elapsed signals redraw the dialog through
 * refresh(), and its state changes lead to finish(), which stores the outcome, announces it and
 * closes. Cancelling takes the same road, by way of the session. showScanProgressDialog() wraps
 * this in a coroutine that also copes with the dialog being destroyed early.
 */
#include "screens/scan/scan_progress_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "l10n/app_localizations_ext.h"
#include "screens/scan/scan_status.h"
#include "services/core/signal_wait.h"
#include "services/scan/scan_session.h"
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
    : QDialog(parent), session_(new ScanSession({}, this)) {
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
  // Keeps Enter from pressing Cancel, as push buttons in a dialog are auto-default unless told
  // otherwise.
  cancelButton->setAutoDefault(false);
  styleTextButton(cancelButton);
  connect(cancelButton, &QPushButton::clicked, session_, &ScanSession::cancel);
  column->addWidget(buttons);

  connect(session_, &ScanSession::stateChanged, this, &ScanProgressDialog::onSessionStateChanged);
  connect(session_, &ScanSession::progressChanged, this, [this] {
    if (isVisible()) refresh();
  });
  connect(session_, &ScanSession::elapsedChanged, this, &ScanProgressDialog::refresh);
  // Comes after the widgets and the connections, so a signal sent while the stream is being
  // attached finds them ready.
  session_->follow(std::move(events));
  refresh();
}

// Whatever closed it, the session goes with it and nothing keeps listening.
ScanProgressDialog::~ScanProgressDialog() = default;

// Does not close the dialog itself: the session reports cancelled, and finish() then closes it
// through done(), which does not come back here.
void ScanProgressDialog::reject() { session_->cancel(); }

void ScanProgressDialog::onSessionStateChanged() {
  switch (session_->state()) {
    case ScanSession::State::completed:
      finish(ScanProgressOutcome{session_->summary(), nullptr, false});
      break;
    case ScanSession::State::failed:
      finish(ScanProgressOutcome{std::nullopt, session_->error(), false});
      break;
    case ScanSession::State::cancelled:
      finish(cancelledOutcome());
      break;
    // The remaining states leave the dialog open.
    default:
      break;
  }
}

void ScanProgressDialog::finish(ScanProgressOutcome outcome) {
  // The first outcome wins; a later state change cannot replace it.
  if (outcome_) return;
  outcome_ = std::move(outcome);
  // Sent after outcome_ is set, because showScanProgressDialog() reads it once woken.
  emit outcomeReady();
  // A failed scan closes as accepted too; its error is in the outcome.
  done(outcome_->cancelled ? QDialog::Rejected : QDialog::Accepted);
}

void ScanProgressDialog::refresh() {
  const auto& l = AppLocalizationsX::l10n();
  const ScanSession& s = *session_;
  const std::optional<double> fraction = scanDialogProgressFraction(s.phase(), s.at(), s.total());
  bar_->setVisible(fraction.has_value());
  // Without a known fraction the spinner takes the bar's place.
  spinner_->setVisible(!fraction);
  // Cut down, not rounded: 0.4567 gives 456 of 1000.
  if (fraction) bar_->setValue(int(*fraction * 1000));
  status_->setText(scanDialogStatusText(l, s.phase(), s.at(), s.total()));
  elapsedLabel_->setText(l.scanScreenElapsedTime(formatElapsed(s.elapsed())));
}

QCoro::Task<ScanProgressOutcome> showScanProgressDialog(QWidget* context, QString title, ScanEventStream events) {
  QPointer<ScanProgressDialog> dialog = new ScanProgressDialog(std::move(events), std::move(title), context);
  dialog->open();
  // The scan can have ended already, while the dialog was being built or opened; outcomeReady()
  // would then have passed unheard and the wait would not end.
  if (!dialog->outcome()) {
    // The outcome, or the dialog destroyed with its window before one.
    auto closed = std::make_shared<PendingSignal>();
    QObject::connect(dialog.data(), &ScanProgressDialog::outcomeReady, closed.get(),
                     [c = closed.get()] { c->complete(); });
    QObject::connect(dialog.data(), &QObject::destroyed, closed.get(), [c = closed.get()] { c->complete(); });
    auto wait = closed->wait();
    co_await std::move(wait);
  }
  // A destroyed dialog clears the QPointer, so that case also counts as cancelled.
  if (!dialog || !dialog->outcome()) co_return cancelledOutcome();
  // Copied out before the dialog is given up, as outcome() returns a reference into it.
  ScanProgressOutcome outcome = *dialog->outcome();
  dialog->deleteLater();
  co_return outcome;
}

}  // namespace zandel
