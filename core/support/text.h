// Text measured, cut, trimmed and compared the way JavaScript strings are.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace varkel {

// UTF-8 <-> UTF-16. Malformed UTF-8 and lone surrogates become U+FFFD.
std::u16string toUtf16(std::string_view utf8);
std::string fromUtf16(std::u16string_view utf16);

// Code points of UTF-8 text and back (malformed bytes become U+FFFD).
std::u32string toCodePoints(std::string_view utf8);
std::string fromCodePoints(std::u32string_view codePoints);

// Letters and digits of the scripts a maker is likely to type: Latin with its accents, Greek,
// Cyrillic, and the common CJK and kana blocks. Not a full Unicode table.
bool isLetterOrDigit(char32_t c);

// text.toUpperCase() for Latin (with its accents and ß → SS), Greek and Cyrillic; other scripts
// pass through unchanged.
std::string jsToUpperCase(std::string_view utf8);

// text.length in UTF-16 code units.
size_t utf16Length(std::string_view utf8);

// text.slice(start, end) in UTF-16 units (clamped). A cut through a surrogate pair drops the
// half character instead of leaving a lone surrogate that UTF-8 cannot hold.
std::string utf16Slice(std::string_view utf8, size_t start, size_t end = SIZE_MAX);

// Order of JavaScript's default string comparison (UTF-16 code units).
int compareUtf16(std::string_view a, std::string_view b);
inline bool utf16Less(std::string_view a, std::string_view b) { return compareUtf16(a, b) < 0; }

// text.trim(): ECMAScript white space and line terminators at both ends.
std::string jsTrim(std::string_view utf8);

// n.toString(36) for a non-negative integer, lower case.
std::string toBase36(uint64_t n);
// parseInt over the whole text in base 36 (case-insensitive); nothing on an empty text, a
// non-digit or a value beyond 64 bits.
std::optional<uint64_t> parseBase36(std::string_view digits);

// 32-bit FNV-1a over the UTF-16 code units of the text, continuing from `hash`.
constexpr uint32_t kFnvOffsetBasis = 2166136261u;
uint32_t fnv1aUtf16(std::string_view utf8, uint32_t hash = kFnvOffsetBasis);

// A 64-bit fingerprint of the bytes, as 16 lower-case hex digits, for telling copies of one record
// apart from changed ones. Not for anything stored: its values may change between versions.
std::string contentHash(std::string_view bytes);

}  // namespace varkel
