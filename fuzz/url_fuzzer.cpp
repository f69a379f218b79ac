// Fuzzes the URL parser: each input is parsed alone and against a few bases.
// Invariants: no crash; a result's serialisation parses alone to the same
// href; its accessors are consistent slices of href; parsing against a base
// never yields a URL that fails to parse again on its own; the one-pass
// path for plain http(s) links agrees with the state machine (a tab after
// the first byte forces the latter and is removed by it).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/url/url.h"

namespace {

using platform::url::parse;
using platform::url::Url;

[[noreturn]] void fail(const char* what, std::string_view input,
                       const std::string& href) {
  std::fprintf(stderr, "%s\n  input: %.*s\n  href: %s\n", what,
               static_cast<int>(input.size()), input.data(), href.c_str());
  std::abort();
}

const std::vector<Url>& bases() {
  static const std::vector<Url> kBases = [] {
    std::vector<Url> v;
    for (const char* text :
         {"http://user:pass@example.com:8080/a/b/c?q=1#f", "file:///C:/dir/x",
          "file://host/share/", "foo://h/p/q?x", "foo:/p/..//q", "sc:opaque?q",
          "https://[::1]/"}) {
      v.push_back(parse(text).value());
    }
    return v;
  }();
  return kBases;
}

void check(const Url& url, std::string_view input) {
  const std::string& href = url.href();
  auto again = parse(href);
  if (!again) fail("serialisation does not parse", input, href);
  if (again->href() != href)
    fail("serialisation reparses differently", input, href);
  // The parts tile href in order.
  std::string rebuilt(url.scheme());
  rebuilt += ':';
  if (url.hasHost()) {
    rebuilt += "//";
    rebuilt += url.username();
    if (!url.password().empty()) {
      rebuilt += ':';
      rebuilt += url.password();
    }
    if (!url.username().empty() || !url.password().empty()) rebuilt += '@';
    rebuilt += url.host();
    if (!url.port().empty()) {
      rebuilt += ':';
      rebuilt += url.port();
    }
  } else if (url.pathname().substr(0, 2) == "//") {
    rebuilt += "/.";
  }
  rebuilt += url.pathname();
  if (url.hasQuery()) {
    rebuilt += '?';
    rebuilt += url.query();
  }
  if (url.hasFragment()) {
    rebuilt += '#';
    rebuilt += url.fragment();
  }
  if (rebuilt != href) fail("parts do not rebuild href", input, href);
  for (char c : href) {
    auto byte = static_cast<unsigned char>(c);
    // Only an opaque path keeps spaces as they are.
    if (byte < 0x20 || byte >= 0x7F || (byte == 0x20 && !url.hasOpaquePath())) {
      fail("href holds a byte that needs encoding", input, href);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  auto alone = parse(input);
  if (alone) check(*alone, input);
  if (!input.empty()) {
    std::string tabbed(input.substr(0, 1));
    tabbed += '\t';
    tabbed += input.substr(1);
    auto slow = parse(tabbed);
    // A leading C0 or space is trimmed before the tab would be removed.
    if (static_cast<unsigned char>(input[0]) > 0x20 &&
        (alone.ok() != slow.ok() || (alone && alone->href() != slow->href()))) {
      fail("fast path and state machine disagree", input,
           alone ? alone->href() : "failure");
    }
  }
  for (const Url& base : bases()) {
    if (auto r = parse(input, &base)) check(*r, input);
  }
  return 0;
}
