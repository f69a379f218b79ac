// Fuzz target for the XML pull tokenizer: tokens of arbitrary bytes, with
// checks of end-tag matching, the open-element count and entity expansion.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xml/xml_text.h"
#include "platform/xml/xml_tokenizer.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

void checkText(std::string_view raw) {
  if (!platform::xml::isValidUtf8(raw)) return;
  std::string escapeScratch;
  auto unescaped = platform::xml::unescape(raw, escapeScratch);
  // Expansion of valid UTF-8 gives valid UTF-8 and never grows it.
  if (unescaped) {
    check(platform::xml::isValidUtf8(*unescaped));
    check(unescaped->size() <= raw.size());
  } else {
    check(!unescaped.error().message().empty());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view doc(reinterpret_cast<const char*>(data), size);
  platform::xml::Tokenizer tokenizer(doc);
  std::vector<std::string_view> open;
  // Each token but the end consumes at least one byte, except the end half
  // of an empty-element tag.
  for (size_t tokens = 0; tokens <= 2 * doc.size() + 2; ++tokens) {
    auto token = tokenizer.next();
    if (!token) {
      auto again = tokenizer.next();
      check(!again.ok() && again.error().message() == token.error().message());
      return 0;
    }
    switch (token->kind) {
      case platform::xml::TokenKind::StartTag:
        open.push_back(token->name);
        if (token->ns == platform::xml::NsResolution::Bound) {
          check(!token->nsUri.empty());
        }
        for (const auto& attr : tokenizer.attributes()) {
          if (!attr.malformed) checkText(attr.value);
        }
        break;
      case platform::xml::TokenKind::EndTag:
        check(!open.empty() && open.back() == token->name);
        open.pop_back();
        break;
      case platform::xml::TokenKind::Text:
        check(!token->content.empty());
        checkText(token->content);
        break;
      case platform::xml::TokenKind::CData:
        checkText(token->content);
        break;
      case platform::xml::TokenKind::End:
        check(tokenizer.next()->kind == platform::xml::TokenKind::End);
        check(tokenizer.openElementCount() == open.size());
        return 0;
      default:
        break;
    }
    check(tokenizer.openElementCount() == open.size());
  }
  std::abort();  // the tokenizer did not come to an end
}
