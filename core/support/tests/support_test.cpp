// JavaScript-compatible numbers, text and JSON: expected texts are what JavaScript prints.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>

#include "support/errors.h"
#include "support/js_number.h"
#include "support/json.h"
#include "support/text.h"

namespace varkel {
namespace {

// Pins down the text, number, JSON, error and fingerprint helpers that the rest of the program
// relies on. Most tests run a table of inputs against literal expected results, with a trace that
// names the failing row. Two use a second implementation as the judge instead: text order is
// checked against comparing whole UTF-16 strings, and JSON reading against the nlohmann parser.
// The tests share no mutable state, so they can run alone or in any order.
const double kInf = std::numeric_limits<double>::infinity();

// The rows sit on both sides of the points where the notation changes. 1e20 is still written out
// in full while 1e21 takes an exponent, and 1e-6 is still a plain decimal while 1e-7 is not.
// Negative zero loses its sign.
TEST(JsNumber, WritesNumbersAsString) {
  struct Case {
    double x;
    const char* js;
  } cases[] = {
      {0.1 + 0.2, "0.30000000000000004"},
      {1e21, "1e+21"},
      {1e-7, "1e-7"},
      {123456789012345680000.0, "123456789012345680000"},
      {-0.0, "0"},
      {1e-6, "0.000001"},
      {std::nan(""), "NaN"},
      {kInf, "Infinity"},
      {-kInf, "-Infinity"},
      {180, "180"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {-1.5, "-1.5"},
      {1e20, "100000000000000000000"},
      {1.234e-7, "1.234e-7"},
      {0.000001234, "0.000001234"},
      {9007199254740994.0, "9007199254740994"},
      {123e-20, "1.23e-18"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.js);
    EXPECT_EQ(jsNumber(c.x), c.js);
  }
}

// Rounding works on the exact binary value, not on the decimal in the source. 1.005 is stored
// slightly below itself and gives "1.00", while 8.345 is stored slightly above and gives "8.35".
// True ties such as 2.5 and -2.5 go away from zero. A small negative number keeps its sign even
// when all its digits are zero, but negative zero does not.
TEST(JsNumber, ToFixedRoundsLikeJavaScript) {
  struct Case {
    double x;
    int digits;
    const char* js;
  } cases[] = {
      {2.5, 0, "3"},
      {1.005, 2, "1.00"},
      {-2.5, 0, "-3"},
      {1e21, 2, "1e+21"},
      {0, 2, "0.00"},
      {-0.0, 2, "0.00"},
      {-0.0001, 2, "-0.00"},
      {1.45, 1, "1.4"},
      {0.5, 0, "1"},
      {-1.5, 0, "-2"},
      {123.456, 1, "123.5"},
      {1e20, 2, "100000000000000000000.00"},
      {0.000001, 7, "0.0000010"},
      {8.345, 2, "8.35"},
      {-1.005, 2, "-1.00"},
      {1.23e-10, 20, "0.00000000012300000000"},
      {std::nan(""), 2, "NaN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.js);
    EXPECT_EQ(jsToFixed(c.x, c.digits), c.js);
  }
}

// Two rows catch a plain floor(x + 0.5). For 0.49999999999999994 the sum rounds up to 1 and would
// give 1 instead of 0, and for 4503599627370497 it rounds to the even neighbour, one too high.
TEST(JsNumber, MathRoundSendsHalvesUpAndKeepsNegativeZero) {
  struct Case {
    double x, rounded;
  } cases[] = {{-2.5, -2},
               {2.5, 3},
               {0.49999999999999994, 0},
               {0.5, 1},
               {-3.5, -3},
               {1.5, 2},
               {4503599627370497.0, 4503599627370497.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(jsRound(c.x), c.rounded);
  }
  for (double negativeZero : {-0.5, -0.4, -0.0}) {
    SCOPED_TRACE(negativeZero);
    double r = jsRound(negativeZero);
    EXPECT_EQ(r, 0);
    // Negative zero compares equal to 0, so only the sign bit shows that it was kept.
    EXPECT_TRUE(std::signbit(r));
  }
  EXPECT_TRUE(std::isnan(jsRound(std::nan(""))));
}

TEST(Text, CountsAndCutsUtf16Units) {
  EXPECT_EQ(utf16Length(""), 0u);
  EXPECT_EQ(utf16Length("ñandú"), 5u);
  EXPECT_EQ(utf16Length("a😀b"), 4u);
  // Positions count UTF-16 units, not bytes: ñ takes two bytes but one unit, so units 1 and 2 are
  // "an".
  EXPECT_EQ(utf16Slice("ñandú", 1, 3), "an");
  EXPECT_EQ(utf16Slice("a😀b", 0, 3), "a😀");
  EXPECT_EQ(utf16Slice("a😀b", 0, 2), "a") << "half a surrogate pair is dropped";
  EXPECT_EQ(utf16Slice("abc", 2), "c");
  // A start beyond the end gives empty text rather than an error.
  EXPECT_EQ(utf16Slice("abc", 5, 9), "");
  EXPECT_EQ(fromUtf16(toUtf16("FRENTE ñ 😀")), "FRENTE ñ 😀");
  EXPECT_EQ(utf16Length("\xff\xc3"), 2u) << "malformed bytes count as one replacement each";
}

TEST(Text, OrdersByCodeUnitsNotBytes) {
  // U+FF21 sorts before U+1F600 by UTF-8 bytes but after it by UTF-16 units (0xFF21 > 0xD83D).
  EXPECT_GT(compareUtf16("\uFF21", "😀"), 0);
  EXPECT_TRUE(utf16Less("😀", "\uFF21"));
  EXPECT_LT(compareUtf16("a", "b"), 0);
  EXPECT_EQ(compareUtf16("ñ", "ñ"), 0);
  // Whatever shortcut the comparison takes, it orders as the UTF-16 units do.
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {"ply-3:3:0,0 1", "ply-3:3:0,0 2"},
      {"abc", "ab"},
      {"", "a"},
      {"ña", "ñb"},
      {"aＡ", "a😀"},
      {"xÃ", "xÃ±"},
      {"xÃz", "xÃ±"},
      {"ÿ"
       "a",
       "ÿ"
       "b"},
      {"😀a", "😀"},
  };
  // Only the sign of the comparison is part of the contract, so results are reduced to -1, 0 or 1
  // before they are compared.
  auto sign = [](int v) { return (v > 0) - (v < 0); };
  for (const auto& [a, b] : pairs) {
    SCOPED_TRACE(a + " / " + b);
    std::u16string ua = toUtf16(a), ub = toUtf16(b);
    const int expected = ua < ub ? -1 : ua == ub ? 0 : 1;
    EXPECT_EQ(sign(compareUtf16(a, b)), expected);
    // Swapping the arguments must flip the sign, or a sort using this order would misbehave.
    EXPECT_EQ(sign(compareUtf16(b, a)), -expected);
  }
}

// The rows include a letter that grows to two (ß), one whose capital lies in another block (ÿ),
// the final sigma that shares its capital with σ, and characters without case that must pass
// through unchanged.
TEST(Text, UpperCasesLikeJavaScript) {
  // Expected texts as "...".toUpperCase() prints them.
  struct Case {
    const char* in;
    const char* js;
  } cases[] = {{"Frente ñandú", "FRENTE ÑANDÚ"},
               {"straße", "STRASSE"},
               {"ÿ ł ž ő", "Ÿ Ł Ž Ő"},
               {"αβγ ς ά", "ΑΒΓ Σ Ά"},
               {"привет ё", "ПРИВЕТ Ё"},
               {"lateral i 3 · ok", "LATERAL I 3 · OK"},
               {"日本", "日本"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(jsToUpperCase(c.in), c.js);
  }
}

TEST(Text, TrimsJavaScriptWhiteSpace) {
  // White space is removed at the ends only; the space between x and y stays.
  EXPECT_EQ(jsTrim(" \u00a0\ufeff\u3000 x y\u2028\t"), "x y");
  EXPECT_EQ(jsTrim(" \n "), "");
  EXPECT_EQ(jsTrim("\u200bx"), "\u200bx") << "zero-width space is not white space";
}

TEST(Text, Base36AndFnv) {
  EXPECT_EQ(toBase36(0), "0");
  // 35 * 36 + 35 = 1295, the largest value of two digits.
  EXPECT_EQ(toBase36(1295), "zz");
  EXPECT_EQ(toBase36(9007199254740992ull), "2gosa7pa2gw");
  // 1 * 36 + 10 = 46; letters count the same in either case.
  EXPECT_EQ(parseBase36("1a"), 46u);
  EXPECT_EQ(parseBase36("1A"), 46u);
  EXPECT_FALSE(parseBase36(""));
  // The colon directly follows 9 in ASCII, so a digit range one too wide would accept it.
  EXPECT_FALSE(parseBase36("1:"));
  EXPECT_FALSE(parseBase36("zzzzzzzzzzzzzzzzzzzz")) << "beyond 64 bits";
  EXPECT_EQ(toBase36(fnv1aUtf16("a")), "1r9wi7g");
  EXPECT_EQ(toBase36(fnv1aUtf16("")), "ztntfp");
  EXPECT_EQ(toBase36(fnv1aUtf16("FRENTE|ñ😀")), "1lvuq4v");
  // Passing one hash as the start of the next gives the hash of the joined text, so callers can
  // hash pieces without concatenating them.
  EXPECT_EQ(fnv1aUtf16("|ñ😀", fnv1aUtf16("FRENTE")), fnv1aUtf16("FRENTE|ñ😀"));
}

TEST(Json, StringifiesLikeJavaScript) {
  Json value = Json::parse(R"({"a":[1,{},[],"x\u0001\n\"\\/ñ😀\u007f\u2028"],
                               "b":{"c":null,"d":-0.0,"e":1e-7,"f":true}})");
  // Control characters below 0x20, quotes and backslashes are escaped, while U+007F and U+2028 are
  // written as they are.
  EXPECT_EQ(jsonStringify(value),
            "{\"a\":[1,{},[],\"x\\u0001\\n\\\"\\\\/ñ😀\x7f\u2028\"],"
            "\"b\":{\"c\":null,\"d\":0,\"e\":1e-7,\"f\":true}}");
  // Empty objects and lists stay on one line even when indenting.
  EXPECT_EQ(jsonStringify(value, 2),
            "{\n  \"a\": [\n    1,\n    {},\n    [],\n    \"x\\u0001\\n\\\"\\\\/ñ😀\x7f\u2028\"\n"
            "  ],\n  \"b\": {\n    \"c\": null,\n    \"d\": 0,\n    \"e\": 1e-7,\n"
            "    \"f\": true\n  }\n}");
  EXPECT_EQ(jsonStringify(Json(std::nan(""))), "null");
  EXPECT_EQ(jsonStringify(Json(180.0)), "180");
  EXPECT_EQ(jsonStringify(Json::array()), "[]");
}

TEST(Json, DeepInputIsRefusedAndDeepValuesAreWrittenIteratively) {
  std::string text(100000, '[');
  text.append(100000, ']');
  EXPECT_FALSE(parseJson(text));
  // Nesting of exactly kMaxJsonDepth must still be accepted: the limit is inclusive.
  std::string ok(kMaxJsonDepth, '[');
  ok.append(kMaxJsonDepth, ']');
  ASSERT_TRUE(parseJson(ok));
  EXPECT_TRUE(parseJson("[\"[[[[\\\"[[\"]")) << "brackets inside strings do not count";

  Json deep = Json::array();
  // The value is built by hand because parseJson refuses this depth. Each level is moved into the
  // next, since copying would recurse through all the levels below.
  for (int i = 0; i < 100000; ++i) {
    Json outer = Json::array();
    outer.push_back(std::move(deep));
    deep = std::move(outer);
  }
  std::string written = jsonStringify(deep);
  // The innermost list plus 100000 wrappers make 100001 levels, each written as two brackets.
  EXPECT_EQ(written.size(), 2 * 100001u);
  EXPECT_EQ(written.substr(0, 3), "[[[");
}

TEST(Json, RejectsWhatIsNotJson) {
  // Besides broken syntax, this covers a number too large for a double and text left over after a
  // complete value.
  for (const char* bad : {"", "{", "[1,]", "nul", "1E400", "{\"a\":1}x"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(parseJson(bad));
  }
}

// The reader answers as the JSON library's own parser does: the same texts accepted, the same
// values with the same kinds of number, on hand-made cases and on mutations of a document.
TEST(Json, ReadsWhatTheJsonLibraryReads) {
  auto same = [](const std::string& text) {
    SCOPED_TRACE(testing::PrintToString(text));
    const std::optional<Json> ours = parseJson(text);
    // With exceptions turned off, the library returns a discarded value for bad text, which stands
    // for our empty optional.
    const Json theirs = Json::parse(text, nullptr, false);
    // A failed ASSERT leaves only this lambda, so the remaining texts are still checked.
    ASSERT_EQ(ours.has_value(), !theirs.is_discarded());
    // The written texts are compared because the library's == treats 1 and 1.0 as equal, while
    // dump shows the kind of number and the order of keys.
    if (ours) EXPECT_EQ(ours->dump(), theirs.dump());
  };
  // The long integers straddle the 64-bit limits, where the library switches from an integer to a
  // double. The escapes and raw bytes cover lone surrogates, overlong forms and cut sequences.
  for (const char* text : {"0",
                           "-0",
                           "-",
                           "01",
                           "1.",
                           ".5",
                           "1.5e",
                           "1e+",
                           "1E-2",
                           "2.5E+3",
                           "-12.50",
                           "18446744073709551615",
                           "18446744073709551616",
                           "-9223372036854775808",
                           "-9223372036854775809",
                           "123456789012345678901234567890",
                           "1e308",
                           "1.8e308",
                           "-1e400",
                           "4.9e-324",
                           "1e-400",
                           "0.1",
                           "0.30000000000000004",
                           "9007199254740993",
                           "true",
                           "tru",
                           "null ",
                           " \t\r\n[ 1 , 2 ]\n",
                           "[1 2]",
                           "{\"a\":}",
                           "{\"a\" 1}",
                           "{,}",
                           "[,1]",
                           "{\"a\":1,}",
                           "\"\\u00e9\\u20AC\\ud83d\\ude00\"",
                           "\"\\ud83d\"",
                           "\"\\ude00\"",
                           "\"\\ud83dx\"",
                           "\"\\u12g4\"",
                           "\"\\x\"",
                           "\"tab\there\"",
                           "\"caf\xc3\xa9\"",
                           "\"\xc3\"",
                           "\"\xc0\xaf\"",
                           "\"\xed\xa0\x80\"",
                           "\"\xf4\x90\x80\x80\"",
                           "\"\xf0\x9f\x98\x80\"",
                           "\"\xef\xbf\xbf\"",
                           "\xef\xbb\xbf{\"bom\":1}",
                           "\xef\xbb{}",
                           "\"a\\/b\\\"c\"",
                           "[[],{},\"\"]"}) {
    same(text);
  }
  // The explicit length keeps the zero byte, at which a plain C string would end.
  same(std::string("\"a\0b\"", 5));
  // A repeated key keeps its first place and takes the last value, in small and large objects.
  same(R"({"a":1,"b":2,"a":3})");
  std::string wide = "{";
  // Forty entries over 25 names repeat k0 to k14. The k3 added afterwards is its third appearance,
  // and its list holds an object with a repeated key of its own.
  for (int k = 0; k < 40; ++k)
    wide += "\"k" + std::to_string(k % 25) + "\":" + std::to_string(k) + ",";
  same(wide + "\"k3\":[{\"x\":1,\"x\":2}]}");
  const std::string seed =
      R"({"doc":{"id":"d1","name":"Caja \u00f1","nodes":{"s1":{"kind":"shape","placement":)"
      R"({"origin":{"x":-1.5e-3,"y":0,"z":12}},"source":{"outer":[{"x":0,"y":0},{"x":120.25,"y":)"
      R"(3E2}],"holes":[],"visible":true,"tags":null}}}},"version":2})";
  same(seed);
  // A fixed seed, with plain remainders instead of library distributions, gives the same mutations
  // on every run, so a failure can be reproduced.
  std::mt19937 random(11);
  // The two bytes of é are separate entries, so an edit can insert half a character.
  const std::string alphabet = "{}[],:\"\\-+.eE0123456789 \ntruefalsn\xc3\xa9u";
  for (int i = 0; i < 20000; ++i) {
    // Each round starts again from the intact document and makes one to three edits, which keeps
    // the text close to valid JSON.
    std::string text = seed;
    for (int edits = 1 + static_cast<int>(random() % 3); edits > 0; --edits) {
      // The position may equal the size, which lets an insertion append; erasing and replacing
      // have to skip that case.
      const size_t at = random() % (text.size() + 1);
      const char c = alphabet[random() % alphabet.size()];
      switch (random() % 3) {
        case 0:
          text.insert(at, 1, c);
          break;
        case 1:
          if (at < text.size()) text.erase(at, 1);
          break;
        default:
          if (at < text.size()) text[at] = c;
      }
    }
    same(text);
  }
}

TEST(Errors, CarryClassNameAndSpanishText) {
  try {
    throw BoxError(joinMessages({prefixed("Caja 1", "el alto debe ser positivo"), "otra"}));
  } catch (const VarkelError& e) {
    // The error is caught as its base type, yet must still report the class that was thrown.
    EXPECT_EQ(e.errorClass(), "BoxError");
    EXPECT_EQ(e.message(), "«Caja 1»: el alto debe ser positivo; otra");
  }
}

TEST(Text, ContentHashTellsEveryChangeApart) {
  std::string text = "{\"id\":\"s1/pieza\",\"outer\":[{\"x\":0,\"y\":1.5}]}";
  std::set<std::string> seen;
  // The copy lives at another address, so equal results show that only the content counts.
  EXPECT_EQ(contentHash(text), contentHash(std::string(text)));
  for (size_t at = 0; at < text.size(); ++at) {
    std::string changed = text;
    // Flipping the lowest bit keeps the length the same, so the byte alone must change the hash.
    changed[at] ^= 1;
    EXPECT_TRUE(seen.insert(contentHash(changed)).second) << at;
  }
  // Lengths 0 to 17 cover zero, one and two full eight-byte steps, with tails of every size from 0
  // to 7. They go into the same set, so they must also differ from the changed texts above.
  for (size_t n = 0; n <= 17; ++n) EXPECT_TRUE(seen.insert(contentHash(text.substr(0, n))).second);
  EXPECT_EQ(contentHash("").size(), 16u);
  EXPECT_EQ(contentHash("a").find_first_not_of("0123456789abcdef"), std::string::npos);
}

}  // namespace
}  // namespace varkel
