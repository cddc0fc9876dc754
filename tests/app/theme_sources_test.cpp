// What the theme and the icon set rest on, read from the sources: a view
// names a role of the theme, never a colour value, and no icon comes from the
// desktop's icon theme or the style's standard icons.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

namespace zandel {
namespace {

QString sourceRoot() { return QStringLiteral(ZANDEL_SOURCE_DIR); }

// Every source file below `folders` (relative to the root), but `except`.
QStringList sources(const QStringList& folders, const QStringList& except = {}) {
  QStringList files;
  for (const QString& folder : folders) {
    QDirIterator it(QDir(sourceRoot()).filePath(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      const QString relative = QDir(sourceRoot()).relativeFilePath(path);
      if (!except.contains(relative)) files << relative;
    }
  }
  files.sort();
  return files;
}

// "file:line: text" of every line matching one of `patterns`.
QStringList matches(const QStringList& files, const QList<QRegularExpression>& patterns) {
  QStringList found;
  for (const QString& relative : files) {
    QFile file(QDir(sourceRoot()).filePath(relative));
    if (!file.open(QIODevice::ReadOnly)) {
      found << relative + QStringLiteral(": unreadable");
      continue;
    }
    int number = 0;
    for (const QByteArray& raw : file.readAll().split('\n')) {
      ++number;
      const QString line = QString::fromUtf8(raw);
      for (const QRegularExpression& pattern : patterns) {
        if (pattern.match(line).hasMatch()) {
          found << QStringLiteral("%1:%2: %3").arg(relative).arg(number).arg(line.trimmed());
          break;
        }
      }
    }
  }
  return found;
}

TEST(ThemeSources, ViewsNameThemeRolesNeverColourValues) {
  // The colour values live in the theme; the welcome scene's painting is the
  // product's artwork, like the branding pictures.
  const QStringList files =
      sources({QStringLiteral("app/screens"), QStringLiteral("app/widgets"), QStringLiteral("app/shell"),
               QStringLiteral("zandel_ui_kit")},
              {QStringLiteral("zandel_ui_kit/zandel_theme.cpp"), QStringLiteral("zandel_ui_kit/zandel_theme.h"),
               QStringLiteral("app/screens/scan/welcome/keeper_scene.cpp")}) +
      QStringList{QStringLiteral("app/zandel_app.cpp"), QStringLiteral("app/zandel_app.h")};
  ASSERT_GT(files.size(), 100);
  const QList<QRegularExpression> colourValues{
      QRegularExpression(QStringLiteral("\"[^\"]*#[0-9A-Fa-f]{3}(?:[0-9A-Fa-f]{3})?(?:[0-9A-Fa-f]{2})?\\b")),
      QRegularExpression(QStringLiteral("\\b0x[0-9A-Fa-f]{6,8}\\b")),
      QRegularExpression(QStringLiteral("\\bQColor\\s*[({]\\s*\\d")),
      QRegularExpression(QStringLiteral("\\bqRgba?\\s*\\(\\s*\\d")),
      QRegularExpression(QStringLiteral("\\brgba?\\s*\\(\\s*\\d")),
      QRegularExpression(QStringLiteral(
          "\\bQt::(white|black|red|green|blue|cyan|magenta|yellow|gray|darkGray|lightGray|dark[A-Z][a-z]+)\\b")),
      QRegularExpression(QStringLiteral("\\b(color|background)\\s*:\\s*(white|black|red|green|blue|grey|gray)\\b")),
      QRegularExpression(QStringLiteral("palette\\((highlight|mid|midlight|base|text|button|window)")),
  };
  const QStringList found = matches(files, colourValues);
  EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

TEST(ThemeSources, NoIconComesFromTheDesktopThemeOrTheStyle) {
  const QStringList files = sources({QStringLiteral("app"), QStringLiteral("zandel_ui_kit"), QStringLiteral("runner")});
  const QList<QRegularExpression> themeIcons{
      QRegularExpression(QStringLiteral("\\bQIcon::fromTheme\\b")),
      QRegularExpression(QStringLiteral("\\bstandard(Icon|Pixmap)\\s*\\(")),
      QRegularExpression(QStringLiteral("\\bQStyle::SP_")),
      QRegularExpression(QStringLiteral("\\bsetThemeName\\b")),
  };
  const QStringList found = matches(files, themeIcons);
  EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

}  // namespace
}  // namespace zandel
