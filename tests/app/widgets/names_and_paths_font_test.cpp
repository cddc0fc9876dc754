// File names and paths are drawn as they are: no ligature or contextual
// alternate of the program's font changes what a name shows.
#include <gtest/gtest.h>

#include <QFont>
#include <QGlyphRun>
#include <QTextLayout>

#include "widgets/text_styles.h"
#include "zandel_ui_kit/zandel_theme.h"

namespace zandel {
namespace {

QList<quint32> glyphsOf(const QString& text, const QFont& font) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  QList<quint32> glyphs;
  for (const QGlyphRun& run : layout.glyphRuns()) glyphs += run.glyphIndexes();
  return glyphs;
}

// The glyphs of each character drawn alone, one after another.
QList<quint32> glyphsOneByOne(const QString& text, const QFont& font) {
  QList<quint32> glyphs;
  for (QChar c : text) glyphs += glyphsOf(QString(c), font);
  return glyphs;
}

TEST(NamesAndPathsFont, DrawsEveryCharacterAsItIs) {
  ASSERT_TRUE(loadKitFonts());
  QFont font(QStringLiteral("Host Grotesk"));
  font.setPixelSize(14);
  for (const QString& name : {QStringLiteral("IMG_3840x2160.jpg"), QStringLiteral("/home/a/ffi--fl->x.png")}) {
    EXPECT_NE(glyphsOf(name, font), glyphsOneByOne(name, font)) << "the plain font shapes " << name.toStdString();
    EXPECT_EQ(glyphsOf(name, namesAndPathsFont(font)), glyphsOneByOne(name, font)) << name.toStdString();
  }
}

}  // namespace
}  // namespace zandel
