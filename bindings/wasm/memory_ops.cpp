// Memory primitives of the module where the C library's are slow in WebAssembly.
//
// Block copies as the engine's own memory.copy. The C library's copy hands every block of 512 bytes
// or more to JavaScript, a round trip per part text the page's reply gathers; its symbol is weak,
// so this one takes its place.
//
// Comparisons eight bytes at a time: the library's goes four at a time only when both blocks are
// aligned, and a short string's bytes never are.
//
// Small blocks of the C++ heap kept on free lists by size, in front of the C library's allocator:
// an evaluation makes and drops tens of thousands of small nodes, strings and vectors, and a
// block taken back from a list costs a few instructions where the allocator's own lists cost
// dozens. The module runs on one thread.
#include <malloc.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

extern "C" void* memcpy(void* __restrict dest, const void* __restrict src, size_t n) {
  __builtin_memcpy(dest, src, n);  // a memory.copy instruction with bulk memory
  return dest;
}

extern "C" __attribute__((no_builtin)) int memcmp(const void* a, const void* b, size_t n) {
  const unsigned char* l = static_cast<const unsigned char*>(a);
  const unsigned char* r = static_cast<const unsigned char*>(b);
  while (n >= 8) {
    uint64_t x, y;
    __builtin_memcpy(&x, l, 8);  // unaligned loads are plain loads in WebAssembly
    __builtin_memcpy(&y, r, 8);
    if (x != y) break;
    l += 8;
    r += 8;
    n -= 8;
  }
  for (; n && *l == *r; --n, ++l, ++r) {
  }
  return n ? *l - *r : 0;
}

namespace {

// Class c holds blocks of at least c * kGrain usable bytes; a block goes back to the class its
// usable size reaches, so a block taken from class c always holds a request of c * kGrain bytes.
constexpr size_t kGrain = 8;
constexpr size_t kLargestKept = 256;
constexpr size_t kClasses = kLargestKept / kGrain + 1;
// What the lists may hold in all: past it, blocks go back to the allocator.
constexpr size_t kMaxKeptBytes = size_t{8} << 20;

struct FreeBlock {
  FreeBlock* next;
};

FreeBlock* freeLists[kClasses];
size_t keptBytes = 0;

void* allocate(size_t n) {
  if (n <= kLargestKept) {
    const size_t c = n == 0 ? 1 : (n + kGrain - 1) / kGrain;
    if (FreeBlock* block = freeLists[c]) {
      freeLists[c] = block->next;
      keptBytes -= c * kGrain;
      return block;
    }
    n = c * kGrain;
  }
  if (void* p = std::malloc(n)) return p;
  throw std::bad_alloc();
}

void release(void* p) {
  if (!p) return;
  const size_t c = malloc_usable_size(p) / kGrain;
  if (c < kClasses && keptBytes + c * kGrain <= kMaxKeptBytes) {
    FreeBlock* block = static_cast<FreeBlock*>(p);
    block->next = freeLists[c];
    freeLists[c] = block;
    keptBytes += c * kGrain;
    return;
  }
  std::free(p);
}

}  // namespace

void* operator new(size_t n) { return allocate(n); }
void* operator new[](size_t n) { return allocate(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept {
  try {
    return allocate(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept {
  try {
    return allocate(n);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, size_t) noexcept { release(p); }
void operator delete[](void* p, size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
