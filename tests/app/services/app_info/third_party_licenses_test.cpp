#include "services/app_info/third_party_licenses.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

namespace zandel {
namespace {

TEST(EngineLicenseEntries, NameEveryComponentWithItsWholeNotice) {
  const auto entries = engineLicenseEntries();
  ASSERT_FALSE(entries.isEmpty());
  for (const auto& entry : entries) {
    EXPECT_FALSE(entry.packages.isEmpty());
    EXPECT_GT(entry.text.size(), 80) << entry.packages.join(u',').toStdString();
  }
  EXPECT_EQ(engineLicenseEntries(), entries);  // fixed: read once
}

TEST(EngineLicenseEntries, CoverTheComponentsTheProgramShipsWithTheirPackagesCopyright) {
  QSet<QString> labels;
  for (const ShippedComponent& component : shippedComponents()) labels << component.label;
  for (const char* expected : {"Qt", "QCoro", "ICU", "libexif", "libvips", "LibRaw", "libheif", "SQLite", "xxHash",
                               "GLib", "GCC runtime libraries", "GNU C Library"}) {
    EXPECT_TRUE(labels.contains(QString::fromLatin1(expected))) << expected;
  }
  for (const ShippedComponent& component : shippedComponents()) {
    if (component.libraries.isEmpty()) continue;  // a bundled licence file
    ASSERT_FALSE(component.packages.isEmpty()) << component.label.toStdString();
    // The text is the package's own copyright file.
    QFile copyright(QStringLiteral("/usr/share/doc/%1/copyright").arg(component.packages.first()));
    ASSERT_TRUE(copyright.open(QIODevice::ReadOnly)) << component.label.toStdString();
    EXPECT_EQ(component.texts.first(), QString::fromUtf8(copyright.readAll())) << component.label.toStdString();
  }
}

// Every library the program and the engine library load by name has its notice:
// a new link without one fails here.
TEST(EngineLicenseEntries, EveryLinkedLibraryOfTheShippedBinariesHasANotice) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer runtimes link their own libraries and keep links the
  // shipped build drops; the plain build is the one that ships.
  GTEST_SKIP() << "sanitized binaries are not the shipped ones";
#endif
  QSet<QString> covered;
  for (const ShippedComponent& component : shippedComponents()) {
    for (const QString& library : component.libraries) covered << library;
  }
  const QDir bin(QCoreApplication::applicationDirPath());
  for (const QString& name : {QStringLiteral("Zandel"), QStringLiteral("libzandel_bridge.so")}) {
    const QString path = bin.filePath(name);
    if (!QFileInfo::exists(path)) GTEST_SKIP() << "not built beside the tests: " << path.toStdString();
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), path});
    ASSERT_TRUE(readelf.waitForFinished(30000));
    const QString dynamic = QString::fromUtf8(readelf.readAllStandardOutput());
    static const QRegularExpression needed(QStringLiteral(R"(\(NEEDED\).*\[(.+)\])"));
    int count = 0;
    for (auto it = needed.globalMatch(dynamic); it.hasNext(); ++count) {
      const QString library = it.next().captured(1);
      EXPECT_TRUE(covered.contains(library)) << name.toStdString() << " links " << library.toStdString();
    }
    EXPECT_GT(count, 0) << name.toStdString();
  }
}

}  // namespace
}  // namespace zandel
