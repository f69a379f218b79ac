// Encoding detection and decoding of byte documents.
#include "platform/encoding/document.h"

#include <algorithm>

#include "platform/mediatype/mediatype.h"
#include "platform/unicode/unicode.h"

namespace platform::encoding {
namespace {

// An XML declaration longer than this is not looked at; real ones take
// well under a hundred bytes.
constexpr size_t kDeclarationLimitBytes = 1024;

bool isXmlSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The value of the `encoding` pseudo-attribute of the XML declaration that
// `bytes` start with (XML 1.0 section 4.3.3), or nothing.
std::optional<std::string_view> declaredEncoding(std::string_view bytes) {
  constexpr std::string_view kStart = "<?xml";
  if (bytes.substr(0, kStart.size()) != kStart) return std::nullopt;
  std::string_view declaration = bytes.substr(0, kDeclarationLimitBytes);
  const size_t close = declaration.find("?>");
  if (close == std::string_view::npos) return std::nullopt;
  declaration = declaration.substr(kStart.size(), close - kStart.size());
  if (declaration.empty() || !isXmlSpace(declaration.front())) {
    return std::nullopt;
  }
  constexpr std::string_view kName = "encoding";
  for (size_t at = declaration.find(kName); at != std::string_view::npos;
       at = declaration.find(kName, at + 1)) {
    if (!isXmlSpace(declaration[at - 1])) continue;
    size_t i = at + kName.size();
    while (i < declaration.size() && isXmlSpace(declaration[i])) ++i;
    if (i == declaration.size() || declaration[i] != '=') continue;
    ++i;
    while (i < declaration.size() && isXmlSpace(declaration[i])) ++i;
    if (i == declaration.size()) return std::nullopt;
    const char quote = declaration[i];
    if (quote != '"' && quote != '\'') return std::nullopt;
    const size_t end = declaration.find(quote, i + 1);
    if (end == std::string_view::npos) return std::nullopt;
    return declaration.substr(i + 1, end - i - 1);
  }
  return std::nullopt;
}

bool isAsciiCompatible(Encoding encoding) {
  switch (encoding) {
    case Encoding::Iso2022Jp:
    case Encoding::Replacement:
    case Encoding::Utf16Be:
    case Encoding::Utf16Le:
      return false;
    default:
      return true;
  }
}

}  // namespace

DetectedEncoding detectEncoding(std::string_view bytes,
                                std::optional<Encoding> transport) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return {Encoding::Utf8, 3};
  if (bytes.substr(0, 2) == "\xFE\xFF") return {Encoding::Utf16Be, 2};
  if (bytes.substr(0, 2) == "\xFF\xFE") return {Encoding::Utf16Le, 2};
  if (transport) return {*transport, 0};
  if (bytes.size() >= 2) {
    const char first = bytes[0];
    const char second = bytes[1];
    if ((first == '<' || first == '{') && second == '\0') {
      return {Encoding::Utf16Le, 0};
    }
    if (first == '\0' && (second == '<' || second == '{')) {
      return {Encoding::Utf16Be, 0};
    }
  }
  if (const auto label = declaredEncoding(bytes)) {
    if (const auto declared = encodingForLabel(*label)) {
      if (*declared == Encoding::Utf16Be || *declared == Encoding::Utf16Le) {
        return {Encoding::Utf8, 0};
      }
      return {*declared, 0};
    }
  }
  return {Encoding::Utf8, 0};
}

std::optional<Encoding> encodingForContentType(std::string_view contentType) {
  while (!contentType.empty() && isXmlSpace(contentType.front())) {
    contentType.remove_prefix(1);
  }
  while (!contentType.empty() && isXmlSpace(contentType.back())) {
    contentType.remove_suffix(1);
  }
  const auto mediaType = platform::mediatype::parse(contentType);
  if (!mediaType) return std::nullopt;
  const auto charset = mediaType->charset();
  if (!charset) return std::nullopt;
  return encodingForLabel(*charset);
}

std::string_view decodeDocument(std::string_view bytes,
                                std::optional<Encoding> transport,
                                std::string& storage) {
  const DetectedEncoding detected = detectEncoding(bytes, transport);
  bytes.remove_prefix(detected.bomBytes);
  // Keep what needs no decoding as a view, and copy it as it is into
  // `storage` otherwise: only the rest goes through a decoder.
  size_t kept = 0;
  if (detected.encoding == Encoding::Utf8) {
    kept = platform::unicode::validUtf8Length(bytes);
  } else if (isAsciiCompatible(detected.encoding)) {
    kept = platform::unicode::asciiLength(bytes);
  }
  if (kept == bytes.size()) return bytes;
  storage.clear();
  // The UTF-8 of a legacy document is rarely more than half as long again
  // as its bytes, so most documents take one allocation.
  storage.reserve(bytes.size() + bytes.size() / 2);
  storage.append(bytes.data(), kept);
  decode(detected.encoding, bytes.substr(kept), storage);
  return storage;
}

namespace {

// Whether detectEncoding gives the same for `head` and for every longer
// document that starts with it.
bool detectionIsFinal(std::string_view head, bool transport) {
  // A byte-order mark has at most three bytes.
  if (head.size() < 3) return false;
  if (transport) return true;
  constexpr std::string_view kStart = "<?xml";
  const size_t start = std::min(head.size(), kStart.size());
  if (head.substr(0, start) != kStart.substr(0, start)) return true;
  if (head.size() >= kDeclarationLimitBytes) return true;
  return head.find("?>") != std::string_view::npos;
}

}  // namespace

void DocumentDecoder::decode(std::string_view bytes, bool last,
                             std::string& out) {
  if (decoder_) return decoder_->decode(bytes, last, out);
  head_.append(bytes);
  if (!last && !detectionIsFinal(head_, transport_.has_value())) return;
  const DetectedEncoding detected = detectEncoding(head_, transport_);
  decoder_.emplace(detected.encoding);
  decoder_->decode(std::string_view(head_).substr(detected.bomBytes), last,
                   out);
  head_ = std::string();
}

size_t DocumentDecoder::pendingBytes() const {
  return decoder_ ? decoder_->pendingBytes() : head_.size();
}

std::optional<Encoding> DocumentDecoder::encoding() const {
  if (!decoder_) return std::nullopt;
  return decoder_->encoding();
}

}  // namespace platform::encoding
