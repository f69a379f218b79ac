// Fuzzes the HTML tokenizer in each content state. Invariants: it ends with
// one EndOfFile and keeps giving it; tag and attribute names hold no ASCII
// upper case; a start tag's attribute names are distinct; a text with none
// of '<', '&', NUL and CR comes out as one character token equal to it (the
// scanning fast path agrees with the state machine).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string_view>

#include "platform/html/tokenizer.h"

namespace {

using platform::html::ContentState;
using platform::html::Token;
using platform::html::Tokenizer;
using platform::html::TokenKind;

[[noreturn]] void fail(const char* what, std::string_view detail) {
  std::fprintf(stderr, "%s: %.*s\n", what, static_cast<int>(detail.size()),
               detail.data());
  std::abort();
}

bool hasUpperCase(std::string_view name) {
  for (char c : name) {
    if (c >= 'A' && c <= 'Z') return true;
  }
  return false;
}

void tokenizeAll(std::string_view input, ContentState state) {
  Tokenizer tokenizer(input);
  tokenizer.setState(state);
  tokenizer.setLastStartTag("script");
  // Every token holds at least one byte of the input, except the few that
  // the end of the input completes; more than that is a loop.
  size_t budget = 2 * input.size() + 8;
  for (;;) {
    if (budget-- == 0) fail("too many tokens", input);
    Token token = tokenizer.next();
    if (token.kind == TokenKind::EndOfFile) break;
    if (token.kind == TokenKind::StartTag || token.kind == TokenKind::EndTag) {
      if (hasUpperCase(token.data)) fail("upper-case tag name", token.data);
    }
    if (token.kind == TokenKind::StartTag) {
      std::set<std::string_view> names;
      for (size_t i = 0; i < token.attributeCount; ++i) {
        std::string_view name = token.attributes[i].name;
        if (hasUpperCase(name)) fail("upper-case attribute name", name);
        if (!names.insert(name).second) fail("duplicate attribute", name);
      }
    }
  }
  if (tokenizer.next().kind != TokenKind::EndOfFile) {
    fail("a token after the end", input);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  for (ContentState state :
       {ContentState::Data, ContentState::Rcdata, ContentState::Rawtext,
        ContentState::ScriptData, ContentState::Plaintext,
        ContentState::CdataSection}) {
    tokenizeAll(input, state);
  }
  if (!input.empty() && input.find_first_of(std::string_view("<&\r\0", 4)) ==
                            std::string_view::npos) {
    Tokenizer tokenizer(input);
    Token token = tokenizer.next();
    if (token.kind != TokenKind::Character || token.data != input ||
        tokenizer.next().kind != TokenKind::EndOfFile) {
      fail("plain text not one token", input);
    }
  }
  return 0;
}
