// Whether the drive a trash entry came from is connected again, and the
// identity (volume serial number) that tells two drives under one letter apart.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <optional>

#include "services/trash/trash_drive_record.h"

namespace zandel {

enum class DriveCheck {
  ok,         // restore may go ahead
  missing,    // nothing is connected under the root
  different,  // another drive is connected under the root
};
// "DriveCheck.ok", "DriveCheck.missing", "DriveCheck.different".
QString toString(DriveCheck check);

// The serial in the output of "vol": the first "XXXX-XXXX" of hexadecimal
// digits standing as a word, upper-cased.
std::optional<QString> parseVolSerial(const QString& output);

// "serial:" and the volume serial of the drive at `root`, read with "vol" on
// Windows (at most 5 seconds) and from the filesystem's UUID elsewhere.
// Absent when it cannot be read; never fails.
QCoro::Task<std::optional<QString>> identifyDrive(QString root);

// Missing when the root is not connected now; ok when there is nothing to
// compare (no recorded or readable identity) or the identities match;
// different otherwise.
QCoro::Task<DriveCheck> checkDrive(TrashDriveRecord record);

inline constexpr std::chrono::milliseconds kVolTimeLimit{5000};

}  // namespace zandel
