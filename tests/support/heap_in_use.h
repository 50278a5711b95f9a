// The heap in use, in bytes, as the allocator the build runs on counts it:
// malloc's small blocks of every arena and the large blocks it maps on their
// own (a chart's list of 10,000 points is one). Under AddressSanitizer or
// ThreadSanitizer malloc is the sanitizer's own allocator, which mallinfo2
// does not see (it reads 0 under ThreadSanitizer), so the sanitizer's own
// count is read there: the same figure, in every build the scripts make.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define LUMORA_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define LUMORA_SANITIZER_HEAP 1
#endif
#endif

#ifdef LUMORA_SANITIZER_HEAP
// From the sanitizers' allocator interface (GCC ships no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

inline std::size_t HeapInUse() {
#ifdef LUMORA_SANITIZER_HEAP
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
}
