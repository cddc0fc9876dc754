// The person's Pictures folder: the first folder the scan screen suggests.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace zandel {

// The Pictures known folder on Windows, the XDG pictures folder elsewhere;
// absent when it is unknown or no folder exists there. Never fails.
QCoro::Task<std::optional<QString>> windowsPicturesFolder();

}  // namespace zandel
