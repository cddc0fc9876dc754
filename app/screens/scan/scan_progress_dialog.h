// A modal dialog that follows a scan another screen has started, until the
// scan ends, fails or the person cancels; it hands back one outcome. It draws
// a `ScanSession` that follows the stream as its only listener; cancelling is
// dropping the stream.
#pragma once

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPointer>

#include <optional>

#include "screens/summary/scan_summary_routes.h"
#include "src/engine/engine_api.h"

class QLabel;
class QProgressBar;

namespace zandel {

class CircularProgress;
class ScanSession;

// The thin progress bar of a running scan ("scan.progressBar"), in thousandths.
QProgressBar* newScanProgressBar(QWidget* parent);

// How the followed scan ended: the summary's rescans hand it on as it is.
using ScanProgressOutcome = RescanOutcome;

class ScanProgressDialog : public QDialog {
  Q_OBJECT

 public:
  ScanProgressDialog(ScanEventStream events, QString title, QWidget* parent = nullptr);
  ~ScanProgressDialog() override;

  // Set once the dialog closed; nothing while it is open.
  const std::optional<ScanProgressOutcome>& outcome() const { return outcome_; }
  // The followed scan.
  ScanSession* session() const { return session_; }

  // Back, Escape and closing the window cancel.
  void reject() override;

 signals:
  void outcomeReady();

 private:
  void onSessionStateChanged();
  void finish(ScanProgressOutcome outcome);
  void refresh();

  ScanSession* session_ = nullptr;
  std::optional<ScanProgressOutcome> outcome_;

  QLabel* status_ = nullptr;
  QLabel* elapsedLabel_ = nullptr;
  QProgressBar* bar_ = nullptr;
  CircularProgress* spinner_ = nullptr;
};

// Opens the dialog modal over `context`, waits for it to close and returns its
// outcome; a dialog closed without one gives the cancel outcome. The caller
// starts the scan and hands over the stream unread.
QCoro::Task<ScanProgressOutcome> showScanProgressDialog(QWidget* context, QString title, ScanEventStream events);

}  // namespace zandel
