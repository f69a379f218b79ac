// The size of one element of each kind of TypedArray, by the kinds Node-API
// numbers: what turns a TypedArray's length into its length in bytes.
#pragma once

#include <js_native_api_types.h>

#include <cstddef>
#include <optional>

namespace binding {

// Bytes per element of a TypedArray of kind `type`: 1, 2, 4 or 8 for every
// kind the Node-API headers name (Float16Array 2). Nothing for a number that
// names no kind, as a newer Node could report: its size is never guessed,
// since a wrong one reads past the array or leaves part of it unread.
std::optional<size_t> typedArrayElementSize(napi_typedarray_type type);

}  // namespace binding
