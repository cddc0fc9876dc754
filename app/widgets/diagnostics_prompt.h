// Offering the diagnostics report after a failed commit or an unclean
// shutdown, and handing the report to the share facility.
#pragma once

#include <QCoro/QCoroTask>
#include <QRect>
#include <QString>

#include <exception>
#include <optional>

class QWidget;

namespace zandel {

enum class DiagnosticsReportReason { commitFailed, uncleanShutdown };
// "commitFailed", "uncleanShutdown".
QString enumName(DiagnosticsReportReason reason);

// Asks whether to send the report; for an unclean shutdown the record of the
// previous session is cleared whatever the answer, so it is offered once.
QCoro::Task<> offerDiagnosticsReport(QWidget* context, DiagnosticsReportReason reason,
                                     std::exception_ptr error = nullptr);

// Stages a fresh report and hands it to the share facility, anchored at
// `origin` (the middle of the screen when absent). True when handed over; a
// failure is shown through `friendlyError` with the `where` tag.
QCoro::Task<bool> shareDiagnosticsBundle(QWidget* context, std::optional<QRect> origin = std::nullopt,
                                         QString where = QStringLiteral("diagnostics_share"));

}  // namespace zandel
