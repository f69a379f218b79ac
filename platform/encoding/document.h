// Decoding a whole XML or JSON document given as bytes: choosing its encoding
// (byte-order mark, transport charset, XML declaration) and turning it into
// UTF-8 text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/encoding/encoding.h"

namespace platform::encoding {

// The encoding a document is read in and the length of the byte-order mark
// that chose it (0 when none did).
struct DetectedEncoding {
  Encoding encoding = Encoding::Utf8;
  size_t bomBytes = 0;
};

// Chooses the encoding of the byte document `bytes`, first rule that applies:
// 1. a byte-order mark: EF BB BF is UTF-8, FE FF UTF-16BE, FF FE UTF-16LE
//    (Encoding Standard "decode", RFC 7303 section 3.2);
// 2. `transport`, the encoding named by the charset of the HTTP
//    Content-Type the document came with (RFC 7303 section 3.2);
// 3. a document that starts with '<' or '{' written as UTF-16 without a
//    byte-order mark (3C 00 or 7B 00 for UTF-16LE, 00 3C or 00 7B for
//    UTF-16BE), as XML 1.0 Appendix F detects "<?" in UTF-16;
// 4. the `encoding` of an XML declaration at the very start, looked up with
//    encodingForLabel; a UTF-16 label there means UTF-8, because a
//    declaration that reads as ASCII is not UTF-16 (the Encoding Standard's
//    rule for labels found inside a document), and an unknown label is
//    passed over;
// 5. UTF-8.
DetectedEncoding detectEncoding(std::string_view bytes,
                                std::optional<Encoding> transport);

// The encoding named by the charset parameter of the Content-Type value
// `contentType` (a media type of RFC 9110 section 8.3.1, white space around
// it ignored). Nothing when it does not parse, has no charset, or the
// charset is not a known label.
std::optional<Encoding> encodingForContentType(std::string_view contentType);

// `bytes` as UTF-8 text, in the encoding detectEncoding chooses, without its
// byte-order mark. Bytes that the encoding cannot decode become U+FFFD, so
// this never fails. The result is a view of `bytes` itself when they
// already are that text (valid UTF-8, or ASCII in an encoding that keeps
// ASCII as it is), else a view of `storage`, which it overwrites.
std::string_view decodeDocument(std::string_view bytes,
                                std::optional<Encoding> transport,
                                std::string& storage);

// decodeDocument for a document that arrives in pieces: the UTF-8 appended
// over all the pieces is exactly decodeDocument's text of their
// concatenation, wherever they are split. The first bytes are held until
// the choice of the encoding cannot change (the byte-order mark, the first
// two bytes, the XML declaration's end or its length limit), then each
// piece is decoded as it comes, less an unfinished character (Decoder).
class DocumentDecoder {
 public:
  explicit DocumentDecoder(std::optional<Encoding> transport)
      : transport_(transport) {}

  // Appends the UTF-8 of `bytes`, the next piece, to `out`; with `last`,
  // the piece ends the document.
  void decode(std::string_view bytes, bool last, std::string& out);

  // The bytes held back.
  size_t pendingBytes() const;

  // The encoding chosen, once it is.
  std::optional<Encoding> encoding() const;

 private:
  std::optional<Encoding> transport_;
  std::string head_;
  std::optional<Decoder> decoder_;
};

}  // namespace platform::encoding
