// Fuzzes the URL parser: each input is parsed alone and against a few bases.
// Invariants: no crash; a result's serialisation parses alone to the same
// href; its accessors are consistent slices of href; parsing against a base
// never yields a URL that fails to parse again on its own; the one-scan
// paths for plain http(s) links, absolute and relative, agree with the
// state machine, both called apart and (alone) with a tab after the first
// byte, which forces the latter and is removed by it; `parse` gives what
// the state machine gives, alone and against each base.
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

// Everything a URL tells, for comparing two parses of one input.
std::string describe(const Url& u) {
  std::string d = u.href();
  for (std::string_view part :
       {u.scheme(), u.username(), u.password(), u.host(), u.port(),
        u.pathname(), u.query(), u.fragment()}) {
    d += '\n';
    d += part;
  }
  d += u.hasHost() ? 'h' : '-';
  d += u.hasQuery() ? 'q' : '-';
  d += u.hasFragment() ? 'f' : '-';
  d += u.isSpecial() ? 's' : '-';
  d += u.hasOpaquePath() ? 'o' : '-';
  return d;
}

void expectSame(const platform::Result<Url, platform::url::UrlError>& a,
                const platform::Result<Url, platform::url::UrlError>& b,
                std::string_view input) {
  if (a.ok() != b.ok() || (a && describe(*a) != describe(*b)) ||
      (!a && a.error() != b.error())) {
    fail("parse and the state machine disagree", input,
         a ? a->href() : "failure");
  }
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
  expectSame(alone, platform::url::detail::parseByStateMachine(input), input);
  if (auto plain = platform::url::detail::parsePlain(input)) {
    if (!alone || describe(*plain) != describe(*alone)) {
      fail("plain path and state machine disagree", input, plain->href());
    }
  }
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
    auto r = parse(input, &base);
    if (r) check(*r, input);
    expectSame(r, platform::url::detail::parseByStateMachine(input, &base),
               input);
    if (auto plain = platform::url::detail::parsePlain(input, &base)) {
      if (!r || describe(*plain) != describe(*r)) {
        fail("plain path against a base and state machine disagree", input,
             plain->href());
      }
    }
  }
  return 0;
}
