// Strict decoder of standard Base64 with padding (RFC 4648, section 4).
#ifndef VARKEL_HOST_BASE64_H_
#define VARKEL_HOST_BASE64_H_

#include <string>
#include <string_view>

namespace varkel::host {

struct Base64Result {
  bool ok = false;
  std::string bytes;
  std::string error;  // why the text is not canonical Base64, for the user
};

// Refuses whitespace, the URL-safe alphabet, missing or misplaced padding and non-zero pad bits,
// so that one byte string has exactly one accepted spelling.
Base64Result decodeBase64(std::string_view text);

}  // namespace varkel::host

#endif  // VARKEL_HOST_BASE64_H_
