// Tests of the TypedArray element sizes, without a running Node.
#include "src/typed_array.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>

namespace binding {
namespace {

TEST(TypedArrayElementSize, EveryKindAndNoGuess) {
  struct Row {
    int kind;
    std::optional<size_t> size;
  };
  const Row rows[] = {
      {napi_int8_array, 1},
      {napi_uint8_array, 1},
      {napi_uint8_clamped_array, 1},
      {napi_int16_array, 2},
      {napi_uint16_array, 2},
      {napi_int32_array, 4},
      {napi_uint32_array, 4},
      {napi_float32_array, 4},
      {napi_float64_array, 8},
      {napi_bigint64_array, 8},
      {napi_biguint64_array, 8},
      {napi_float16_array, 2},
      // Numbers a newer Node-API could give for kinds not yet named (kept
      // within the range the enumeration can hold).
      {napi_float16_array + 1, std::nullopt},
      {15, std::nullopt},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(
        typedArrayElementSize(static_cast<napi_typedarray_type>(row.kind)),
        row.size)
        << "kind " << row.kind;
  }
}

}  // namespace
}  // namespace binding
