// Block copies as the engine's own memory.copy. The C library's copy hands every block of 512 bytes
// or more to JavaScript, a round trip per part text the page's reply gathers; its symbol is weak,
// so this one takes its place.
#include <cstddef>

extern "C" void* memcpy(void* __restrict dest, const void* __restrict src, size_t n) {
  __builtin_memcpy(dest, src, n);  // a memory.copy instruction with bulk memory
  return dest;
}
