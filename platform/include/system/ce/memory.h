// Local memory: the heap calls programs and drivers use for their own blocks.
#pragma once
#include <cstdlib>

#include "ce/types.h"

using HLOCAL = void*;
#define LMEM_FIXED 0x0000
#define LMEM_ZEROINIT 0x0040
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)

// Null when the block cannot be had.
inline HLOCAL LocalAlloc(UINT flags, size_t bytes) {
  return (flags & LMEM_ZEROINIT) ? std::calloc(1, bytes) : std::malloc(bytes);
}
// Answers null once the block is freed.
inline HLOCAL LocalFree(HLOCAL block) {
  std::free(block);
  return nullptr;
}
