// The label table and the decoding indexes of the Encoding Standard, as
// generated into encoding_tables.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/encoding/encoding.h"

namespace platform::encoding::detail {

struct Label {
  std::string_view name;  // lower case
  Encoding encoding;
};

// Every label, sorted by name.
extern const Label kLabels[];
extern const size_t kLabelCount;

// Code points of bytes 0x80 to 0xFF, one row per single-byte encoding from
// Encoding::Ibm866 on; U+FFFD where the index has none.
extern const uint16_t kSingleByte[][128];

// The multi-byte indexes, by pointer; 0 where the index has none.
extern const uint16_t kJis0208[];
extern const size_t kJis0208Size;
extern const uint16_t kJis0212[];
extern const size_t kJis0212Size;
extern const uint16_t kEucKr[];
extern const size_t kEucKrSize;
extern const uint16_t kGb18030[];
extern const size_t kGb18030Size;
extern const uint32_t kBig5[];
extern const size_t kBig5Size;

// index gb18030 ranges: (pointer, code point) pairs, sorted by pointer.
struct Gb18030Range {
  uint32_t pointer;
  uint32_t codePoint;
};
extern const Gb18030Range kGb18030Ranges[];
extern const size_t kGb18030RangeCount;

}  // namespace platform::encoding::detail
