// Small file helpers for tests.
#pragma once

#include <QByteArray>
#include <QString>

namespace zandel::testing {

// The whole file as bytes ("" when missing).
QByteArray readFileBytes(const QString& path);
// Replaces the file's contents, creating missing folders.
void writeFileBytes(const QString& path, const QByteArray& bytes);

}  // namespace zandel::testing
