// Latin text folding for file names and PDF text: accents removed, controls dropped, Windows-1252.
#pragma once

#include <string>
#include <string_view>

namespace varkel {

// The ASCII letter a Latin letter with diacritics decomposes to (canonical decomposition, marks
// U+0300–U+036F removed), keeping its case: 'N' for 'Ñ', 'i' for 'ï', 'K' for the Kelvin sign.
// '\0' for everything else, ASCII letters included.
char latinBaseLetter(char32_t c);

// A combining diacritical mark of the basic block U+0300–U+036F.
inline bool isCombiningMark(char32_t c) { return c >= 0x300 && c <= 0x36F; }

// C0 controls, DEL and C1 controls: nothing a label or a title should carry.
inline bool isControlCharacter(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// UTF-8 text without control characters (and without U+FFFE/U+FFFF, which XML refuses);
// malformed bytes become U+FFFD.
std::string stripControlCharacters(std::string_view utf8);

// UTF-8 text in Windows-1252 (the WinAnsi encoding of PDF standard fonts): a letter followed by
// a combining accent is composed when the pair exists there, a Latin letter that does not exist
// there loses its accents, any other unrepresentable character becomes '?', and controls and
// leftover combining marks are dropped. The result never holds a NUL byte.
std::string toWindows1252(std::string_view utf8);

}  // namespace varkel
