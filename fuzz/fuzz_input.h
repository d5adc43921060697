// What the fuzz targets share: the input as text, a reader of numbers from raw bytes, reading that
// may be refused, and the one way a target reports a broken promise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "support/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace varkel::fuzz {

inline std::string_view asText(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A promise of the core that the input broke: named on stderr, then a crash the fuzzer keeps.
[[noreturn]] inline void broken(const char* what) {
  std::fprintf(stderr, "promesa rota: %s\n", what);
  std::abort();
}

// What `read` returns, or nothing when it refuses the input with a DocumentError.
template <class Read>
auto readOrRefused(Read read) -> std::optional<decltype(read())> {
  try {
    return read();
  } catch (const DocumentError&) {
    return std::nullopt;
  }
}

// Reads small integers off the front of the input; zeros once it runs out.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  int16_t int16() {
    uint16_t v = static_cast<uint16_t>(byte()) | static_cast<uint16_t>(byte() << 8);
    int16_t out;
    std::memcpy(&out, &v, sizeof out);
    return out;
  }
  std::string_view rest() {
    std::string_view out = at_ < size_ ? asText(data_ + at_, size_ - at_) : std::string_view();
    at_ = size_;
    return out;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

}  // namespace varkel::fuzz
