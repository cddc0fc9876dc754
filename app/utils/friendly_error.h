// The one place that turns a failure into the message a screen shows: a
// network failure or anything else, each as one localised text. The failure
// is logged as "ui_error" with the caller's short `where` tag and counted.
#pragma once

#include <QString>

#include <exception>

namespace zandel {

// Logs, counts and returns `commonErrorNetwork` or `commonErrorGeneric` in
// the language in force. Shows nothing and never rethrows.
QString friendlyError(std::exception_ptr error, const QString& where);

// For a failure that arrives after its screen has closed: logged with
// "unmounted": true and counted, nothing to show.
void reportUnshownError(std::exception_ptr error, const QString& where);

// True when the lower-cased text names a timeout, connection, network,
// socket or host.
bool looksLikeNetworkFailure(const QString& errorText);

}  // namespace zandel
