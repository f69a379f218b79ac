// Character encodings of the WHATWG Encoding Standard: looking up labels and
// decoding bytes to UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::encoding {

// Every encoding of the Encoding Standard, in its order. The single-byte
// encodings run contiguously from Ibm866 to XMacCyrillic.
enum class Encoding : uint8_t {
  Utf8,
  Ibm866,
  Iso8859_2,
  Iso8859_3,
  Iso8859_4,
  Iso8859_5,
  Iso8859_6,
  Iso8859_7,
  Iso8859_8,
  Iso8859_8I,
  Iso8859_10,
  Iso8859_13,
  Iso8859_14,
  Iso8859_15,
  Iso8859_16,
  Koi8R,
  Koi8U,
  Macintosh,
  Windows874,
  Windows1250,
  Windows1251,
  Windows1252,
  Windows1253,
  Windows1254,
  Windows1255,
  Windows1256,
  Windows1257,
  Windows1258,
  XMacCyrillic,
  Gbk,
  Gb18030,
  Big5,
  EucJp,
  Iso2022Jp,
  ShiftJis,
  EucKr,
  Replacement,
  Utf16Be,
  Utf16Le,
  XUserDefined,
};

// The Standard's "get an encoding": the encoding named by `label` after ASCII
// white space is trimmed from both ends, compared ASCII case-insensitively
// with every label of the Standard. Nothing for an unknown label. So
// "latin1", "ISO-8859-1" and "us-ascii" name windows-1252, as in browsers.
std::optional<Encoding> encodingForLabel(std::string_view label);

// The encoding's name as the Standard writes it ("windows-1252").
std::string_view encodingName(Encoding encoding);

// Appends `bytes` decoded from `encoding` to `out` as UTF-8, by the
// Standard's decoder for it in replacement mode: every error becomes one
// U+FFFD, so this never fails. A byte-order mark is not looked at (it is
// decoded like any other bytes). Linear in the size of `bytes`.
void decode(Encoding encoding, std::string_view bytes, std::string& out);

// The decoder of one encoding for input that arrives in pieces: the UTF-8
// it appends over all the pieces is exactly what `decode` gives for their
// concatenation, wherever the pieces are split. It holds back only the
// bytes after the last place where the decoder of the whole input would be
// in its initial state (an incomplete character; for the legacy multi-byte
// encodings the bytes since the last ASCII byte, for ISO-2022-JP since the
// last ASCII byte read in its ASCII state). Linear in the input.
class Decoder {
 public:
  explicit Decoder(Encoding encoding) : encoding_(encoding) {}

  // Appends the UTF-8 of `bytes`, the input's next piece, to `out`; with
  // `last`, the piece ends the input and nothing is held back.
  void decode(std::string_view bytes, bool last, std::string& out);

  // The bytes held back, waiting for the rest of their character.
  size_t pendingBytes() const { return pending_.size(); }

  Encoding encoding() const { return encoding_; }

 private:
  // The length of the prefix of `input` that decodes on its own as it does
  // inside the whole input, looking only at the bytes from `fresh` on (the
  // bytes before them held no such place).
  size_t completePrefix(std::string_view input, size_t fresh);

  Encoding encoding_;
  std::string pending_;
  // ISO-2022-JP: how far the bytes since the last cut are from the
  // decoder's initial state (see completePrefix).
  uint8_t escape_ = 0;
  // The replacement encoding: its one U+FFFD is out.
  bool replaced_ = false;
};

}  // namespace platform::encoding
