// Fuzzes the decoders and document decoding: the first byte picks the
// encoding, the rest is decoded. Checks that every output is valid UTF-8 of
// at most three bytes per input byte (one U+FFFD per bad byte is the most),
// and that a document already in UTF-8 comes back as a view of itself.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/encoding/document.h"
#include "platform/encoding/encoding.h"
#include "platform/unicode/unicode.h"

namespace {

using platform::encoding::Encoding;

void checkUtf8(std::string_view out, size_t inputBytes) {
  if (platform::unicode::validUtf8Length(out) != out.size()) std::abort();
  if (out.size() > 3 * inputBytes + 3) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  constexpr unsigned kEncodings =
      static_cast<unsigned>(Encoding::XUserDefined) + 1;
  const auto encoding = static_cast<Encoding>(data[0] % kEncodings);
  const std::string_view input(reinterpret_cast<const char*>(data + 1),
                               size - 1);

  std::string out;
  platform::encoding::decode(encoding, input, out);
  checkUtf8(out, input.size());

  std::string storage;
  const bool transport = data[0] >= 128;
  const std::string_view text = platform::encoding::decodeDocument(
      input, transport ? std::optional<Encoding>(encoding) : std::nullopt,
      storage);
  checkUtf8(text, input.size());
  const auto detected = platform::encoding::detectEncoding(
      input, transport ? std::optional<Encoding>(encoding) : std::nullopt);
  if (detected.encoding == Encoding::Utf8 &&
      platform::unicode::validUtf8Length(input) == input.size() &&
      text.data() != input.data() + detected.bomBytes) {
    std::abort();
  }
  return 0;
}
