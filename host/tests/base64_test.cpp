// Tests of the strict Base64 decoder used for binary saves.
#include "base64.h"

#include <gtest/gtest.h>

#include <string>

namespace varkel::host {
namespace {

// Independent encoder, to check that every byte value survives a round trip.
std::string encode(const std::string& bytes) {
  // The encoder is written out here instead of calling project code, so a mistake in the decoder
  // cannot be hidden by a matching one on the encoding side.
  static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    // The cast to unsigned char matters: where char is signed, a byte such as 0xFF would be
    // sign-extended and fill the upper bits of n. For "f", n is 0x660000; its top two groups are
    // 25 and 32, giving "Zg" before the padding.
    unsigned n = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    // One leftover byte fills two symbols and takes "==", two fill three symbols and take a single
    // "=".
    out += i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kAlphabet[n & 63] : '=';
  }
  return out;
}

TEST(Base64, DecodesRfcVectors) {
  struct Case {
    const char* text;
    const char* bytes;
  };
  const Case cases[] = {
      {"", ""},
      {"Zg==", "f"},
      {"Zm8=", "fo"},
      {"Zm9v", "foo"},
      {"Zm9vYg==", "foob"},
      {"Zm9vYmE=", "fooba"},
      {"Zm9vYmFy", "foobar"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Base64Result result = decodeBase64(c.text);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.bytes, c.bytes);
  }
}

TEST(Base64, RoundTripsEveryByteValueAtEveryPaddingLength) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  // Dropping 0, 1 or 2 leading bytes gives lengths 256, 255 and 254, which leave remainders 1, 0
  // and 2 modulo 3: two padding signs, none, and one.
  for (std::size_t cut = 0; cut < 3; ++cut) {
    std::string bytes = all.substr(cut);
    SCOPED_TRACE(bytes.size());
    Base64Result result = decodeBase64(encode(bytes));
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.bytes, bytes);
  }
}

TEST(Base64, RefusesWhatIsNotCanonicalStandardBase64) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Positions count from 1. A bad character is reported ahead of a bad length: the newline case
  // has 9 characters, yet the character is named. In "Zh==" the "h" is 33, binary 100001, and its
  // low four bits belong to no byte, so they must be zero; in "Zm9=" the same holds for the low
  // two bits of "9" (61).
  const Case cases[] = {
      {"Zm9v$mFy", "carácter no válido «$» en la posición 5"},
      {"Zm9v\nYmFy", "carácter no válido 0x0A en la posición 5"},
      {"Zm9v YmFy", "carácter no válido 0x20 en la posición 5"},
      {"-_-_", "carácter no válido «-» en la posición 1"},
      {"Zm9vYg", "la longitud 6 no es múltiplo de 4"},
      {"Zg=", "la longitud 3 no es múltiplo de 4"},
      {"Zg==Zm9v", "relleno fuera de lugar en la posición 3"},
      {"Z===", "relleno fuera de lugar en la posición 2"},
      {"====", "relleno fuera de lugar en la posición 1"},
      {"Zh==", "el último símbolo antes del relleno trae bits de sobra"},
      {"Zm9=", "el último símbolo antes del relleno trae bits de sobra"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Base64Result result = decodeBase64(c.text);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, c.error);
  }
}

}  // namespace
}  // namespace varkel::host
