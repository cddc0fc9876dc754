/*
 * Checks what JsonValue accepts as JSON and how it writes a value back. Most tests hand raw text
 * to parse(), whose result tests false when the text is refused, then look at single items or
 * compare toJson() byte for byte. Where a JsonValue is built directly, the writer is tested
 * without the parser.
 */
#include <gtest/gtest.h>

#include "ordered_json/json_value.h"

namespace zandel {
namespace {

TEST(JsonValue, KeepsMemberOrderThroughParseAndWrite) {
  // The keys are out of alphabetical order, so a container that sorts its members would fail here.
  // The text has no optional white space, which lets the compact output be compared with it
  // directly.
  const QByteArray text = R"({"z":1,"a":{"y":true,"b":null},"m":[3,"x",-0.5]})";
  const auto value = JsonValue::parse(text);
  ASSERT_TRUE(value);
  EXPECT_EQ(value->toJson(), text);
  EXPECT_EQ(value->toObject().front().first, QStringLiteral("z"));
}

TEST(JsonValue, TellsIntegerLiteralsFromOtherNumbers) {
  const auto value = JsonValue::parse(R"([7, 7.0, 7e0, -12, 9223372036854775807, 9223372036854775808])");
  ASSERT_TRUE(value);
  const auto& items = value->toArray();
  // The spelling decides, not the value: 7.0 and 7e0 equal 7, yet their point or exponent makes
  // them non-integers.
  EXPECT_TRUE(items[0].isInteger());
  EXPECT_FALSE(items[1].isInteger());
  EXPECT_FALSE(items[2].isInteger());
  EXPECT_TRUE(items[1].isNumber());
  EXPECT_EQ(items[3].toInteger(), -12);
  // The largest signed 64-bit value, 2^63 - 1.
  EXPECT_TRUE(items[4].isInteger());
  // Beyond 64 bits the number is kept as a double.
  EXPECT_FALSE(items[5].isInteger());
  EXPECT_DOUBLE_EQ(items[5].toDouble(), 9223372036854775808.0);
}

TEST(JsonValue, ReadsAndWritesEscapesAndNonAscii) {
  const auto value = JsonValue::parse(R"(["a\"b\\c\/\n\t\u00e9\ud83d\ude00", "Zürich"])");
  ASSERT_TRUE(value);
  EXPECT_EQ(value->toArray()[0].toString(), QString::fromUtf8("a\"b\\c/\n\té\xF0\x9F\x98\x80"));
  EXPECT_EQ(value->toArray()[1].toString(), QString::fromUtf8("Zürich"));
  // The writer escapes the quote and the control character but leaves the emoji as raw UTF-8.
  EXPECT_EQ(JsonValue(QString::fromUtf8("a\"\x01\xF0\x9F\x98\x80")).toJson(),
            QByteArray("\"a\\\"\\u0001\xF0\x9F\x98\x80\""));
}

// A rewritten half of a pair would no longer match what was stored (a trash
// drive record names a file by its path): such a text is refused, not mended.
TEST(JsonValue, RefusesUnpairedSurrogateEscapes) {
  // In turn: a high half alone, a low half alone, a high half before a plain letter, before an
  // escape that is no low half, before another high half, and inside a key.
  for (const char* text : {R"(["\ud83d"])", R"(["\ude00"])", R"(["\ud83dx"])", R"(["\ud83d\u0041"])",
                           R"(["\ud83d\ud83d"])", R"({"\ud83d": 1})"}) {
    EXPECT_FALSE(JsonValue::parse(text)) << text;
  }
  EXPECT_TRUE(JsonValue::parse(R"(["\ud83d\ude00"])"));
}

TEST(JsonValue, ARepeatedKeyKeepsItsPlaceAndTakesTheLastValue) {
  const auto value = JsonValue::parse(R"({"a":1,"b":2,"a":3})");
  ASSERT_TRUE(value);
  EXPECT_EQ(value->toJson(), QByteArray(R"({"a":3,"b":2})"));
}

TEST(JsonValue, RejectsAnythingButStrictJson) {
  const char* invalid[] = {
      "",
      " ",
      "{",
      "[1,]",
      "{\"a\":1,}",
      "{'a':1}",
      "01",
      "1.",
      ".5",
      "+1",
      "1e",
      "NaN",
      "Infinity",
      "tru",
      "nul",
      "[1] x",
      "\"a",
      "\"\\x\"",
      "\"\\u12\"",
      "{\"a\" 1}",
      "{1:2}",
      "\"tab\there\"",
      "\xEF\xBB\xBF{}",
  };
  for (const char* text : invalid) EXPECT_FALSE(JsonValue::parse(QByteArray(text))) << text;
  // Bytes that are not UTF-8 inside a string.
  EXPECT_FALSE(JsonValue::parse(QByteArray("\"\xC3\x28\"")));
}

TEST(JsonValue, RefusesDeepNestingInsteadOfOverflowingTheStack) {
  // The brackets balance in both texts, so depth alone gets the second one refused.
  EXPECT_TRUE(JsonValue::parse(QByteArray(500, '[') + QByteArray(500, ']')));
  EXPECT_FALSE(JsonValue::parse(QByteArray(100000, '[') + QByteArray(100000, ']')));
}

TEST(JsonValue, WritesDoublesInShortestForm) {
  // The ".0" keeps a whole double from being read back as an integer.
  EXPECT_EQ(JsonValue(38.0).toJson(), QByteArray("38.0"));
  EXPECT_EQ(JsonValue(0.1).toJson(), QByteArray("0.1"));
  EXPECT_EQ(JsonValue(qint64(38)).toJson(), QByteArray("38"));
}

}  // namespace
}  // namespace zandel
