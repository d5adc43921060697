// Strict decoder of standard Base64 with padding (RFC 4648, section 4).
#include "base64.h"

#include <array>
#include <cstdint>
#include <cstdio>

namespace varkel::host {
namespace {

// Turns padded Base64 text into bytes, or into a Spanish message that says why the text is
// refused. A table built at compile time maps each byte to its six-bit value or to a negative
// marker. The decoder checks symbols, then length, then padding, and only then packs bits, so the
// packing loop meets nothing but values 0 to 63.
constexpr int kInvalid = -1;
constexpr int kPad = -2;

constexpr std::array<int, 256> makeTable() {
  std::array<int, 256> table{};
  for (int& v : table) v = kInvalid;
  constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int>(i);
  }
  table['='] = kPad;
  return table;
}

constexpr std::array<int, 256> kTable = makeTable();

// Positions are counted from 1, as a person reading the text would.
std::string describeSymbol(unsigned char c) {
  char buffer[16];
  if (c >= 0x21 && c < 0x7f) {
    std::snprintf(buffer, sizeof buffer, "«%c»", c);
  } else {
    // The argument is a single byte, so a multi-byte UTF-8 character is reported by its first byte
    // in hex.
    std::snprintf(buffer, sizeof buffer, "0x%02X", c);
  }
  return buffer;
}

Base64Result failure(std::string error) { return {false, {}, std::move(error)}; }

}  // namespace

Base64Result decodeBase64(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (kTable[c] == kInvalid) {
      return failure("carácter no válido " + describeSymbol(c) + " en la posición " +
                     std::to_string(i + 1));
    }
  }
  if (text.size() % 4 != 0) {
    return failure("la longitud " + std::to_string(text.size()) + " no es múltiplo de 4");
  }
  std::size_t padding = 0;
  // At most two signs count as padding, so "====" leaves two of them in the data part and is
  // refused at position 1.
  while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') {
    ++padding;
  }
  std::size_t dataEnd = text.size() - padding;
  for (std::size_t i = 0; i < dataEnd; ++i) {
    if (text[i] == '=') {
      return failure("relleno fuera de lugar en la posición " + std::to_string(i + 1));
    }
  }

  Base64Result result{true, {}, {}};
  result.bytes.reserve(text.size() / 4 * 3);
  std::uint32_t accumulator = 0;
  int bits = 0;
  for (std::size_t i = 0; i < dataEnd; ++i) {
    accumulator = (accumulator << 6) |
                  static_cast<std::uint32_t>(kTable[static_cast<unsigned char>(text[i])]);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      result.bytes.push_back(static_cast<char>((accumulator >> bits) & 0xff));
    }
  }
  // Two data symbols in the last group leave 4 spare bits, three leave 2. "TQ==" packs 19 and 16
  // into 1232: byte 77, spare bits 0. "TR==" packs to 1233, whose spare bits are 1, and is
  // refused.
  if ((accumulator & ((1u << bits) - 1)) != 0) {
    return failure("el último símbolo antes del relleno trae bits de sobra");
  }
  return result;
}

}  // namespace varkel::host
