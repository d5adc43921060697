// Latin letters without their accents, control stripping and the Windows-1252 conversion.
#include "fabrication/latin_text.h"

#include <array>
#include <cstdint>

#include "support/text.h"

namespace varkel {

namespace {

// Base letters of U+00C0–U+023F and U+1E00–U+1EFF, one character per code point, '.' where the
// code point has no decomposition into an ASCII letter and basic combining marks. Derived from
// the Unicode 14 decomposition data, in which no other code point decomposes that way except the
// Kelvin and Ångström signs.
constexpr std::string_view kLatinBase00C0 =
    "AAAAAA.CEEEEIIII.NOOOOO..UUUUY..aaaaaa.ceeeeiiii.nooooo..uuuuy.y"   // U+00C0
    "AaAaAaCcCcCcCcDd..EeEeEeEeEeGgGgGgGgHh..IiIiIiIiI...JjKk.LlLlLl."   // U+0100
    "...NnNnNn...OoOoOo..RrRrRrSsSsSsSsTtTt..UuUuUuUuUuUuWwYyYZzZzZz."   // U+0140
    "................................Oo.............Uu..............."   // U+0180
    ".............AaIiOoUuUuUuUuUu.AaAa....GgKkOoOo..j...Gg..NnAa...."   // U+01C0
    "AaAaEeEeIiIiOoOoRrRrUuUuSsTt..Hh......AaEeOoOoOoOoYy............";  // U+0200
constexpr std::string_view kLatinBase1E00 =
    "AaBbBbBbCcDdDdDdDdDdEeEeEeEeEeFfGgHhHhHhHhHhIiIiKkKkKkLlLlLlLlMm"   // U+1E00
    "MmMmNnNnNnNnOoOoOoOoPpPpRrRrRrRrSsSsSsSsSsTtTtTtTtUuUuUuUuUuVvVv"   // U+1E40
    "WwWwWwWwWwXxXxYyZzZzZzhtwy......AaAaAaAaAaAaAaAaAaAaAaAaEeEeEeEe"   // U+1E80
    "EeEeEeEeIiIiOoOoOoOoOoOoOoOoOoOoOoOoUuUuUuUuUuUuUuYyYyYyYy......";  // U+1EC0

char baseIn(std::string_view table, char32_t first, char32_t c) {
  if (c < first || c - first >= table.size()) return '\0';
  char base = table[c - first];
  return base == '.' ? '\0' : base;
}

// Unicode code points of Windows-1252 bytes 0x80–0x9F; 0 marks the five unassigned bytes.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The byte of a code point in Windows-1252; 0 when it has none. Controls have none on purpose.
uint8_t windows1252Byte(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return static_cast<uint8_t>(c);
  if (c >= 0xA0 && c <= 0xFF) return static_cast<uint8_t>(c);
  for (size_t i = 0; i < kWindows1252High.size(); ++i) {
    if (kWindows1252High[i] != 0 && kWindows1252High[i] == c) return static_cast<uint8_t>(0x80 + i);
  }
  return 0;
}

struct Composition {
  char base;
  char16_t mark;
  char16_t composed;
};

// Letter + combining accent pairs whose precomposed letter exists in Windows-1252, so text typed
// in decomposed form (as some systems store names) keeps its accents on the page.
constexpr Composition kCompositions[] = {
    {'A', 0x300, 0xC0},  {'E', 0x300, 0xC8}, {'I', 0x300, 0xCC},  {'O', 0x300, 0xD2},
    {'U', 0x300, 0xD9},  {'a', 0x300, 0xE0}, {'e', 0x300, 0xE8},  {'i', 0x300, 0xEC},
    {'o', 0x300, 0xF2},  {'u', 0x300, 0xF9}, {'A', 0x301, 0xC1},  {'E', 0x301, 0xC9},
    {'I', 0x301, 0xCD},  {'O', 0x301, 0xD3}, {'U', 0x301, 0xDA},  {'Y', 0x301, 0xDD},
    {'a', 0x301, 0xE1},  {'e', 0x301, 0xE9}, {'i', 0x301, 0xED},  {'o', 0x301, 0xF3},
    {'u', 0x301, 0xFA},  {'y', 0x301, 0xFD}, {'A', 0x302, 0xC2},  {'E', 0x302, 0xCA},
    {'I', 0x302, 0xCE},  {'O', 0x302, 0xD4}, {'U', 0x302, 0xDB},  {'a', 0x302, 0xE2},
    {'e', 0x302, 0xEA},  {'i', 0x302, 0xEE}, {'o', 0x302, 0xF4},  {'u', 0x302, 0xFB},
    {'A', 0x303, 0xC3},  {'N', 0x303, 0xD1}, {'O', 0x303, 0xD5},  {'a', 0x303, 0xE3},
    {'n', 0x303, 0xF1},  {'o', 0x303, 0xF5}, {'A', 0x308, 0xC4},  {'E', 0x308, 0xCB},
    {'I', 0x308, 0xCF},  {'O', 0x308, 0xD6}, {'U', 0x308, 0xDC},  {'Y', 0x308, 0x178},
    {'a', 0x308, 0xE4},  {'e', 0x308, 0xEB}, {'i', 0x308, 0xEF},  {'o', 0x308, 0xF6},
    {'u', 0x308, 0xFC},  {'y', 0x308, 0xFF}, {'A', 0x30A, 0xC5},  {'a', 0x30A, 0xE5},
    {'C', 0x327, 0xC7},  {'c', 0x327, 0xE7}, {'S', 0x30C, 0x160}, {'Z', 0x30C, 0x17D},
    {'s', 0x30C, 0x161}, {'z', 0x30C, 0x17E}};

char32_t compose(char base, char32_t mark) {
  for (const Composition& c : kCompositions) {
    if (c.base == base && c.mark == mark) return c.composed;
  }
  return 0;
}

}  // namespace

char latinBaseLetter(char32_t c) {
  if (c == 0x212A) return 'K';  // Kelvin sign
  if (c == 0x212B) return 'A';  // Ångström sign
  if (char base = baseIn(kLatinBase00C0, 0xC0, c)) return base;
  return baseIn(kLatinBase1E00, 0x1E00, c);
}

std::string stripControlCharacters(std::string_view utf8) {
  std::u32string kept;
  for (char32_t c : toCodePoints(utf8)) {
    if (!isControlCharacter(c) && c != 0xFFFE && c != 0xFFFF) kept += c;
  }
  return fromCodePoints(kept);
}

std::string toWindows1252(std::string_view utf8) {
  std::string out;
  // The previous character when it was written as a plain ASCII letter that an accent may join.
  char composable = '\0';
  for (char32_t c : toCodePoints(utf8)) {
    if (isCombiningMark(c)) {
      char32_t composed = composable ? compose(composable, c) : 0;
      if (composed) out.back() = static_cast<char>(windows1252Byte(composed));
      composable = '\0';
      continue;  // an accent that cannot join its letter is dropped, as for precomposed letters
    }
    composable = '\0';
    if (isControlCharacter(c)) continue;
    if (uint8_t byte = windows1252Byte(c)) {
      out += static_cast<char>(byte);
      if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) composable = static_cast<char>(c);
    } else if (char base = latinBaseLetter(c)) {
      out += base;
    } else {
      out += '?';
    }
  }
  return out;
}

}  // namespace varkel
