// UTF-16 view of UTF-8 text: lengths, cuts, order, trimming, base 36, FNV-1a and fingerprints.
#include "support/text.h"

#include <algorithm>
#include <cstring>

namespace varkel {

namespace {

// Presents UTF-8 strings as the UTF-16 units JavaScript would see, so lengths, cuts and order
// agree with it. Nearly all reading goes through forEachCodePoint, which calls decodeUtf8 and
// hands each code point to a callback with its byte span; writing goes through appendUtf8.
// Malformed input does not fail but turns into U+FFFD. contentHash stands apart: it works on raw
// bytes and decodes nothing. The functions keep no state between calls.
constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at `i`, advancing it; malformed sequences yield U+FFFD and skip one byte.
char32_t decodeUtf8(std::string_view s, size_t& i) {
  // char may be signed, and without the cast bytes from 0x80 up would compare as negative numbers.
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b0 = byte(i);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  // Counts the continuation bytes that must follow. 0xC0 and 0xC1 could only begin overlong forms,
  // and bytes above 0xF4 would pass U+10FFFF, so they are refused like a stray continuation byte.
  int extra = b0 >= 0xF0 && b0 <= 0xF4  ? 3
              : b0 >= 0xE0 && b0 < 0xF0 ? 2
              : b0 >= 0xC2 && b0 < 0xE0 ? 1
                                        : -1;
  if (extra < 0 || i + extra >= s.size()) {
    ++i;
    return kReplacement;
  }
  // The shift leaves just the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or
  // three further bytes. For ñ, bytes C3 B1, this gives 3, and the loop makes (3 << 6) | 0x31 =
  // 0xF1.
  char32_t cp = b0 & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    unsigned char b = byte(i + k);
    if ((b & 0xC0) != 0x80) {
      // Only the lead byte is skipped, so the byte that broke the sequence is decoded afresh and a
      // valid character there is not lost.
      ++i;
      return kReplacement;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  // Refuses code points written with more bytes than they need, those beyond Unicode, and
  // surrogates, which UTF-8 may not hold.
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return kReplacement;
  }
  i += extra + 1;
  return cp;
}

// Does not check its argument: callers must first replace surrogates and values above 0x10FFFF.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool isJsWhiteSpace(char32_t c) {
  switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// decodeUtf8 moves forward by at least one byte, so the loop ends and each byte belongs to exactly
// one reported span.
template <typename F>
void forEachCodePoint(std::string_view s, F&& f) {
  for (size_t i = 0; i < s.size();) {
    size_t start = i;
    char32_t cp = decodeUtf8(s, i);
    f(cp, start, i);
  }
}

}  // namespace

std::u16string toUtf16(std::string_view utf8) {
  std::u16string out;
  // No byte yields more than one unit, as four-byte characters give two, so the text never
  // outgrows this reservation.
  out.reserve(utf8.size());
  forEachCodePoint(utf8, [&](char32_t cp, size_t, size_t) {
    if (cp >= 0x10000) {
      // For U+1F600 the remainder is 0xF600: its high part 0x3D gives 0xD83D and its low ten bits
      // 0x200 give 0xDE00.
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  });
  return out;
}

std::string fromUtf16(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    // Joins a high half with the low half right after it; a half without its partner has no UTF-8
    // form and becomes U+FFFD.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
        s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
    }
    appendUtf8(out, c);
  }
  return out;
}

std::u32string toCodePoints(std::string_view utf8) {
  std::u32string out;
  forEachCodePoint(utf8, [&](char32_t cp, size_t, size_t) { out += cp; });
  return out;
}

std::string fromCodePoints(std::u32string_view codePoints) {
  std::string out;
  for (char32_t cp : codePoints) {
    appendUtf8(out, cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) ? kReplacement : cp);
  }
  return out;
}

bool isLetterOrDigit(char32_t c) {
  // Setting bit 0x20 folds capitals onto small letters, so one range test serves both.
  if (c < 0x80) return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
  if (c == 0xAA || c == 0xB5 || c == 0xBA) return true;
  if (c >= 0xC0 && c <= 0x24F) return c != 0xD7 && c != 0xF7;         // Latin-1 and Latin Extended
  if (c >= 0x1E00 && c <= 0x1EFF) return true;                        // Latin Extended Additional
  if (c >= 0x386 && c <= 0x3FF) return c != 0x387 && c != 0x3F6;      // Greek
  if (c >= 0x400 && c <= 0x52F) return !(c >= 0x482 && c <= 0x489);   // Cyrillic
  if (c >= 0x3041 && c <= 0x30FF) return c != 0x30A0 && c != 0x30FB;  // kana
  return c >= 0x4E00 && c <= 0x9FFF;                                  // CJK ideographs
}

namespace {

// Maps one character to one character, so ß, which grows to two, is left to jsToUpperCase.
// Characters outside the listed ranges come back unchanged.
char32_t upperOf(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 0x20;
  if (c < 0x80) return c;
  if (c == 0xB5) return 0x39C;
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;
  if (c == 0xFF) return 0x178;
  // Latin Extended-A pairs upper/lower on even/odd code points, except in two stretches.
  if (c >= 0x100 && c <= 0x17F && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
    bool shifted = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    // ł (U+0142) is even and lies in a shifted stretch, so it is lower case and gives U+0141; ő
    // (U+0151) is odd and outside them, and gives U+0150.
    bool lower = shifted ? (c % 2 == 0) : (c % 2 == 1);
    return lower ? c - 1 : c;
  }
  if (c == 0x17F) return 'S';
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;
  if (c == 0x3C2) return 0x3A3;
  if (c >= 0x3AC && c <= 0x3AF) {
    static constexpr char32_t kTonos[] = {0x386, 0x388, 0x389, 0x38A};
    return kTonos[c - 0x3AC];
  }
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  if (c >= 0x1E00 && c <= 0x1EFF && c % 2 == 1 && !(c >= 0x1E96 && c <= 0x1E9F)) return c - 1;
  return c;
}

}  // namespace

std::string jsToUpperCase(std::string_view utf8) {
  std::u32string out;
  for (char32_t c : toCodePoints(utf8)) {
    if (c == 0xDF) {
      out += U"SS";
    } else {
      out += upperOf(c);
    }
  }
  return fromCodePoints(out);
}

size_t utf16Length(std::string_view utf8) {
  size_t n = 0;
  forEachCodePoint(utf8, [&](char32_t cp, size_t, size_t) { n += cp >= 0x10000 ? 2 : 1; });
  return n;
}

std::string utf16Slice(std::string_view utf8, size_t start, size_t end) {
  std::string out;
  size_t unit = 0;
  forEachCodePoint(utf8, [&](char32_t cp, size_t, size_t) {
    size_t width = cp >= 0x10000 ? 2 : 1;
    // A character is kept only when all its units lie inside the range. In "a😀b" cut at 2, the
    // emoji covers units 1 and 2 and would end at 3, so it is dropped.
    if (unit >= start && unit + width <= end) appendUtf8(out, cp);
    unit += width;
  });
  return out;
}

int compareUtf16(std::string_view a, std::string_view b) {
  // Mostly the texts first differ at two ASCII bytes: both sit at a character boundary after the
  // same characters, and their order is their bytes'. Anything else is settled in UTF-16 units.
  const size_t common = std::min(a.size(), b.size());
  const auto [ia, ib] = std::mismatch(a.begin(), a.begin() + common, b.begin());
  if (ia == a.begin() + common) {
    // With different lengths, one text is a byte prefix of the other, but it may stop inside a
    // character. The cut bytes then decode to U+FFFD, so the shorter text need not sort first.
    if (a.size() == b.size()) return 0;
  } else if (static_cast<unsigned char>(*ia) < 0x80 && static_cast<unsigned char>(*ib) < 0x80) {
    return static_cast<unsigned char>(*ia) < static_cast<unsigned char>(*ib) ? -1 : 1;
  }
  std::u16string ua = toUtf16(a), ub = toUtf16(b);
  return ua < ub ? -1 : ua == ub ? 0 : 1;
}

std::string jsTrim(std::string_view utf8) {
  // These starting values cross over, so text that is empty or all white space leaves first >=
  // last and yields an empty result.
  size_t first = utf8.size(), last = 0;
  forEachCodePoint(utf8, [&](char32_t cp, size_t start, size_t stop) {
    if (isJsWhiteSpace(cp)) return;
    first = std::min(first, start);
    last = stop;
  });
  return first >= last ? std::string() : std::string(utf8.substr(first, last - first));
}

std::string toBase36(uint64_t n) {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string out;
  // The body runs at least once, so 0 gives "0". Digits come out lowest first, hence the reversal.
  do {
    out += kDigits[n % 36];
    n /= 36;
  } while (n);
  std::reverse(out.begin(), out.end());
  return out;
}

std::optional<uint64_t> parseBase36(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : digits) {
    int d = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'a' && c <= 'z' ? c - 'a' + 10
            : c >= 'A' && c <= 'Z' ? c - 'A' + 10
                                   : -1;
    if (d < 0) return std::nullopt;
    // Tested before multiplying, because an overflow would wrap around silently and could not be
    // seen afterwards.
    if (value > (UINT64_MAX - d) / 36) return std::nullopt;
    value = value * 36 + d;
  }
  return value;
}

uint32_t fnv1aUtf16(std::string_view utf8, uint32_t hash) {
  auto step = [&](char16_t unit) {
    // A whole 16-bit unit enters in one step, so results match byte-wise FNV-1a for ASCII text
    // only.
    hash ^= unit;
    hash *= 16777619u;
  };
  // The units as toUtf16 gives them, without building the UTF-16 text.
  forEachCodePoint(utf8, [&](char32_t cp, size_t, size_t) {
    if (cp >= 0x10000) {
      cp -= 0x10000;
      step(static_cast<char16_t>(0xD800 + (cp >> 10)));
      step(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      step(static_cast<char16_t>(cp));
    }
  });
  return hash;
}

std::string contentHash(std::string_view bytes) {
  // Eight bytes a step: view results run to megabytes and are fingerprinted after every edit.
  constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
  // The length is mixed into the start, so texts of different lengths begin from different states.
  uint64_t hash = 14695981039346656037ull ^ (bytes.size() * kMultiplier);
  size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    uint64_t word;
    // memcpy reads the word from any address, where a pointer cast would need alignment.
    std::memcpy(&word, bytes.data() + i, 8);  // little-endian both natively and in WebAssembly
    hash = (hash ^ word) * kMultiplier;
    // Multiplication carries changes only towards higher bits; the shift brings them back down.
    hash ^= hash >> 29;
  }
  // Takes the last zero to seven bytes one at a time, so nothing is read past the end.
  for (; i < bytes.size(); ++i) {
    hash ^= static_cast<unsigned char>(bytes[i]);
    hash *= 1099511628211ull;
  }
  // Final mix, so that one changed byte changes every digit.
  hash ^= hash >> 33;
  hash *= 0xff51afd7ed558ccdull;
  hash ^= hash >> 33;
  hash *= 0xc4ceb9fe1a85ec53ull;
  hash ^= hash >> 33;
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(16, '0');
  // Fills from the right with the lowest four bits each time, so leading zeros stay and the result
  // is always 16 digits.
  for (int k = 15; k >= 0; --k, hash >>= 4) out[static_cast<size_t>(k)] = kDigits[hash & 15];
  return out;
}

}  // namespace varkel
