// Element sizes of the TypedArray kinds.
#include "src/typed_array.h"

namespace binding {

std::optional<size_t> typedArrayElementSize(napi_typedarray_type type) {
  // No default: a kind added to the headers without a row here is a
  // -Wswitch warning, and an unnamed number falls through to nothing.
  switch (type) {
    case napi_int8_array:
    case napi_uint8_array:
    case napi_uint8_clamped_array:
      return 1;
    case napi_int16_array:
    case napi_uint16_array:
    case napi_float16_array:
      return 2;
    case napi_int32_array:
    case napi_uint32_array:
    case napi_float32_array:
      return 4;
    case napi_float64_array:
    case napi_bigint64_array:
    case napi_biguint64_array:
      return 8;
  }
  return std::nullopt;
}

}  // namespace binding
