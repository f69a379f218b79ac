// Fuzzes the HTML field rewriter. Invariants: for UTF-8 input (what the
// model's texts are), sanitizing the output again gives it back unchanged (with
// and without a base, with and without resolving); the output, read by the HTML
// tokenizer, has no script-like element, no event handler, style, srcdoc or
// formaction attribute, no comment and no DOCTYPE; resolving alone never
// crashes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "feed/parser/sanitize/html_rewrite.h"
#include "platform/html/tokenizer.h"
#include "platform/unicode/unicode.h"

namespace {

using feed::parser::sanitize::HtmlRewrite;
using feed::parser::sanitize::rewriteHtml;
using platform::html::Token;
using platform::html::TokenKind;

[[noreturn]] void fail(const char* what, std::string_view input,
                       std::string_view output) {
  std::fprintf(stderr, "%s\n  input: %.*s\n  output: %.*s\n", what,
               static_cast<int>(input.size()), input.data(),
               static_cast<int>(output.size()), output.data());
  std::abort();
}

void checkSafe(std::string_view input, std::string_view output) {
  platform::html::Tokenizer tokenizer(output);
  for (;;) {
    Token token = tokenizer.next();
    switch (token.kind) {
      case TokenKind::EndOfFile:
        return;
      case TokenKind::Comment:
      case TokenKind::Doctype:
        fail("comment or doctype kept", input, output);
      case TokenKind::StartTag: {
        std::string_view name = token.data;
        for (std::string_view bad :
             {"script", "style", "iframe", "object", "embed", "frame", "applet",
              "noscript", "template", "base", "meta", "svg", "math", "form",
              "textarea", "title", "xmp", "plaintext"}) {
          if (name == bad) fail("element kept", input, output);
        }
        for (size_t i = 0; i < token.attributeCount; ++i) {
          std::string_view attribute = token.attributes[i].name;
          if (attribute.starts_with("on") || attribute == "style" ||
              attribute == "srcdoc" || attribute == "formaction") {
            fail("attribute kept", input, output);
          }
        }
        break;
      }
      case TokenKind::Character:
      case TokenKind::EndTag:
        break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const bool utf8 = platform::unicode::validUtf8Length(input) == input.size();
  static const platform::url::Url kBase =
      platform::url::parse("http://example.com/a/b?q").value();
  const platform::url::Url* const bases[] = {&kBase, nullptr};
  for (const platform::url::Url* base : bases) {
    for (bool resolve : {true, false}) {
      const HtmlRewrite how{true, resolve};
      std::string once = rewriteHtml(input, base, how).value();
      // The model's texts are UTF-8; other bytes only have to not crash.
      if (!utf8) continue;
      std::string twice = rewriteHtml(once, base, how).value();
      if (twice != once) fail("not canonical", input, once);
      checkSafe(input, once);
    }
  }
  (void)rewriteHtml(input, &kBase, HtmlRewrite{false, true});
  return 0;
}
