// Arrays of plain elements that are not filled before they are written:
// buffers that the next step overwrites whole, where zero-filling would be
// a second pass over the memory.
#pragma once

#include <cstddef>
#include <memory>

namespace binding::models {

template <typename T>
std::unique_ptr<T[]> makeUnfilled(size_t size) {
#if defined(__cpp_lib_smart_ptr_for_overwrite)
  return std::make_unique_for_overwrite<T[]>(size);
#else
  // libc++ before 16 (the WebAssembly build): new T[] of a trivial type
  // default-initialises, which leaves the elements unfilled.
  return std::unique_ptr<T[]>(new T[size]);
#endif
}

}  // namespace binding::models
