// Tests for the URL parser: the published URL test data (parser, ToASCII and
// IdnaTestV2 cases), failure kinds with their texts, and our own edge cases.
#include "platform/url/url.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/unicode/json_value_testing.h"
#include "platform/unicode/unicode.h"
#include "platform/url/idna.h"

// Counts heap allocations, to check the one-allocation parse of plain links.
namespace {
size_t gAllocations = 0;
}  // namespace

void* operator new(size_t size) {
  ++gAllocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  std::abort();
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  ++gAllocations;
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
// Every form of delete is replaced too, so that memory from any form of new
// (libstdc++'s temporary buffers use the nothrow one) meets the same free;
// AddressSanitizer reports a mismatch otherwise.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}

namespace platform::url {
namespace {

using testing::Json;
using testing::JsonReader;

// Reads the data file test/data/url/<name>; nullopt, with a failure, when
// it cannot be read.
std::optional<Json> loadTestData(const std::string& name) {
  const std::string path = std::string(FEED_TEST_DATA_DIR) + "/url/" + name;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot open " << path;
    return std::nullopt;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  std::optional<Json> json = JsonReader(text).read();
  EXPECT_TRUE(json.has_value()) << "cannot read " << name;
  return json;
}

// Parses from an exact-size heap copy, so ASan sees any read past the end.
Result<Url, UrlError> parseExact(std::string_view input,
                                 const Url* base = nullptr) {
  std::unique_ptr<char[]> copy(
      new char[input.size() + (input.empty() ? 1 : 0)]);
  std::copy(input.begin(), input.end(), copy.get());
  return parse(std::string_view(copy.get(), input.size()), base);
}

// The JavaScript URL getters, built from our accessors.
std::map<std::string, std::string> components(const Url& url) {
  std::string hostname(url.host());
  std::string port(url.port());
  return {
      {"href", url.href()},
      {"protocol", std::string(url.scheme()) + ":"},
      {"username", std::string(url.username())},
      {"password", std::string(url.password())},
      {"hostname", hostname},
      {"host", port.empty() ? hostname : hostname + ":" + port},
      {"port", port},
      {"pathname", std::string(url.pathname())},
      {"search", url.query().empty() ? "" : "?" + std::string(url.query())},
      {"hash", url.fragment().empty() ? "" : "#" + std::string(url.fragment())},
  };
}

// Runs every case of a file in the urltestdata.json format; returns the
// number of cases run.
size_t runUrlTestData(const Json& cases) {
  size_t count = 0;
  for (const Json& c : cases.items) {
    if (c.kind != Json::Object) continue;
    const Json* input = c.get("input");
    const Json* base = c.get("base");
    if (input == nullptr) continue;
    ++count;
    SCOPED_TRACE(
        "input: " + input->text +
        (base && base->kind == Json::String ? " base: " + base->text : ""));
    bool expectFailure = c.get("failure") != nullptr;
    std::optional<Url> baseUrl;
    if (base != nullptr && base->kind == Json::String) {
      Result<Url, UrlError> b = parseExact(base->text);
      if (!b) {
        EXPECT_TRUE(expectFailure) << "base fails to parse";
        continue;
      }
      baseUrl = std::move(b).value();
    }
    Result<Url, UrlError> r =
        parseExact(input->text, baseUrl ? &*baseUrl : nullptr);
    if (expectFailure) {
      EXPECT_FALSE(r.ok()) << "parsed as " << (r ? r->href() : "");
      continue;
    }
    if (!r) {
      ADD_FAILURE() << "failed: " << message(r.error());
      continue;
    }
    for (const auto& [key, value] : components(*r)) {
      const Json* expected = c.get(key);
      if (expected != nullptr) {
        EXPECT_EQ(value, expected->text) << key;
      }
    }
    // The serialisation parses back to itself.
    Result<Url, UrlError> again = parseExact(r->href());
    EXPECT_TRUE(again.ok() && again->href() == r->href()) << r->href();
  }
  return count;
}

TEST(UrlTestData, ParserCases) {
  std::optional<Json> cases = loadTestData("urltestdata.json");
  ASSERT_TRUE(cases.has_value());
  EXPECT_GT(runUrlTestData(*cases), 0u);
}

// Lone surrogates in these inputs become U+FFFD when read, as JavaScript's
// conversion to a scalar value string does before parsing.
TEST(UrlTestData, JavaScriptOnlyCases) {
  std::optional<Json> cases = loadTestData("urltestdata-javascript-only.json");
  ASSERT_TRUE(cases.has_value());
  EXPECT_GT(runUrlTestData(*cases), 0u);
}

TEST(UrlTestData, LongHostCases) {
  std::optional<Json> cases =
      loadTestData("ada-extra/ada_long_urltestdata.json");
  ASSERT_TRUE(cases.has_value());
  EXPECT_GT(runUrlTestData(*cases), 0u);
}

TEST(UrlTestData, ExtraParserCases) {
  std::optional<Json> cases =
      loadTestData("ada-extra/ada_extra_urltestdata.json");
  ASSERT_TRUE(cases.has_value());
  EXPECT_GT(runUrlTestData(*cases), 0u);
}

// Cases of the toascii.json form: "https://<input>/x" must fail when output
// is null, and otherwise have the host `output`.
void runHostCases(const Json& cases) {
  for (const Json& c : cases.items) {
    if (c.kind != Json::Object) continue;
    const Json* input = c.get("input");
    const Json* output = c.get("output");
    // An empty input cannot be written as a host of "https://<input>/x".
    if (input == nullptr || output == nullptr || input->text.empty()) continue;
    SCOPED_TRACE("input: " + input->text);
    Result<Url, UrlError> r = parseExact("https://" + input->text + "/x");
    if (output->kind == Json::Null) {
      EXPECT_FALSE(r.ok()) << "parsed as " << (r ? r->href() : "");
      continue;
    }
    if (!r) {
      ADD_FAILURE() << "failed: " << message(r.error());
      continue;
    }
    EXPECT_EQ(r->host(), output->text);
    EXPECT_EQ(r->pathname(), "/x");
  }
}

TEST(UrlTestData, ToAsciiCases) {
  std::optional<Json> cases = loadTestData("toascii.json");
  ASSERT_TRUE(cases.has_value());
  runHostCases(*cases);
}

TEST(UrlTestData, IdnaTestV2Cases) {
  std::optional<Json> cases = loadTestData("IdnaTestV2.json");
  ASSERT_TRUE(cases.has_value());
  runHostCases(*cases);
}

// ---- Failure kinds
// -------------------------------------------------------------

struct ErrorCase {
  const char* input;
  const char* base;  // nullptr: none
  UrlError error;
  const char* text;
};

TEST(UrlErrors, KindsAndTexts) {
  const ErrorCase cases[] = {
      {"/relative", nullptr, UrlError::RelativeUrlWithoutBase,
       "relative URL without a base"},
      {"", nullptr, UrlError::RelativeUrlWithoutBase,
       "relative URL without a base"},
      {"x", "mailto:a@b", UrlError::RelativeUrlWithCannotBeABaseBase,
       "relative URL with a cannot-be-a-base base"},
      {"http://", nullptr, UrlError::EmptyHost, "empty host"},
      {"http://user@/x", nullptr, UrlError::EmptyHost, "empty host"},
      {"http://:80/", nullptr, UrlError::EmptyHost, "empty host"},
      {"foo://user@", nullptr, UrlError::EmptyHost, "empty host"},
      {"http://a:65536/", nullptr, UrlError::InvalidPort,
       "invalid port number"},
      {"http://a:8x/", nullptr, UrlError::InvalidPort, "invalid port number"},
      {"foo://a:-1", nullptr, UrlError::InvalidPort, "invalid port number"},
      {"http://1.2.3.256/", nullptr, UrlError::InvalidIpv4Address,
       "invalid IPv4 address"},
      {"http://a.0x/", nullptr, UrlError::InvalidIpv4Address,
       "invalid IPv4 address"},
      {"http://1.2.3.4.5/", nullptr, UrlError::InvalidIpv4Address,
       "invalid IPv4 address"},
      {"http://[::1/", nullptr, UrlError::InvalidIpv6Address,
       "invalid IPv6 address"},
      {"http://[1:2:3:4:5:6:7:8:9]/", nullptr, UrlError::InvalidIpv6Address,
       "invalid IPv6 address"},
      {"foo://[::1.2.3]/", nullptr, UrlError::InvalidIpv6Address,
       "invalid IPv6 address"},
      {"http://a b/", nullptr, UrlError::InvalidDomainCharacter,
       "invalid domain character"},
      {"http://a%25b/", nullptr, UrlError::InvalidDomainCharacter,
       "invalid domain character"},
      {"http://a\xEF\xBC\x8F"
       "b/",
       nullptr, UrlError::InvalidDomainCharacter,
       "invalid domain character"},  // U+FF0F maps to '/'
      {"foo://a<b/", nullptr, UrlError::InvalidDomainCharacter,
       "invalid domain character"},
      {"file://host:80/", nullptr, UrlError::InvalidDomainCharacter,
       "invalid domain character"},
      {"http://\xE2\x80\x8D.com/", nullptr,
       UrlError::InvalidInternationalDomainName,
       "invalid international domain name"},  // lone ZWJ
      {"http://xn--a.\xC3\xA9/", nullptr,
       UrlError::InvalidInternationalDomainName,
       "invalid international domain name"},
      {"http://%C3%28/", nullptr, UrlError::InvalidInternationalDomainName,
       "invalid international domain name"},  // ill-formed UTF-8
      {"http://\xC2\xAD/", nullptr, UrlError::InvalidInternationalDomainName,
       "invalid international domain name"},  // soft hyphen maps to nothing
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.input);
    std::optional<Url> base;
    if (c.base != nullptr) base = parse(c.base).value();
    Result<Url, UrlError> r = parseExact(c.input, base ? &*base : nullptr);
    ASSERT_FALSE(r.ok()) << r->href();
    EXPECT_EQ(r.error(), c.error);
    EXPECT_EQ(message(r.error()), c.text);
  }
  EXPECT_EQ(message(UrlError::Overflow),
            "URLs more than 4 GB are not supported");
}

// ---- Our own cases: resolution, components, fast path
// --------------------------

struct HrefCase {
  const char* input;
  const char* base;
  const char* href;
};

TEST(UrlParse, HrefTable) {
  const HrefCase cases[] = {
      // Plain feed URLs (the one-pass path).
      {"https://example.com/feed.xml", nullptr, "https://example.com/feed.xml"},
      {"http://example.com", nullptr, "http://example.com/"},
      {"HTTP://Example.COM:80/a?b#c", nullptr, "http://example.com/a?b#c"},
      {"https://example.com:443/", nullptr, "https://example.com/"},
      {"https://example.com:8443/x", nullptr, "https://example.com:8443/x"},
      {"https://u:p@example.com/", nullptr, "https://u:p@example.com/"},
      {"https://u:@example.com/", nullptr, "https://u@example.com/"},
      {"https://:@example.com/", nullptr, "https://example.com/"},
      {"https://a@b@c/", nullptr, "https://a%40b@c/"},
      // Relative references against a feed's base.
      {"item/1", "https://example.com/feed/rss",
       "https://example.com/feed/item/1"},
      {"../up", "https://example.com/a/b/c", "https://example.com/a/up"},
      {"//cdn.example.com/i.png", "https://example.com/",
       "https://cdn.example.com/i.png"},
      {"?page=2", "https://example.com/feed?page=1#x",
       "https://example.com/feed?page=2"},
      {"#frag", "https://example.com/feed?page=1",
       "https://example.com/feed?page=1#frag"},
      {"", "https://example.com/feed?q#f", "https://example.com/feed?q"},
      {"/a/./b/../c", "https://example.com/x", "https://example.com/a/c"},
      {"\\a\\b", "https://example.com/x", "https://example.com/a/b"},
      {"  \t/p\n ", "https://example.com/", "https://example.com/p"},
      {"#x", "mailto:a@b?q", "mailto:a@b?q#x"},
      // Percent-encoding sets.
      {"https://h/a b\"<>`{}^?q'\"#f`", nullptr,
       "https://h/a%20b%22%3C%3E%60%7B%7D%5E?q%27%22#f%60"},
      {"foo://h/p?q'", nullptr, "foo://h/p?q'"},
      {"https://h/\xC3\xA9", nullptr, "https://h/%C3%A9"},
      {"https://h/\xFF", nullptr, "https://h/%EF%BF%BD"},
      {"https://h/\xE2\x82", nullptr, "https://h/%EF%BF%BD"},
      // Hosts.
      {"http://0x7f.1/", nullptr, "http://127.0.0.1/"},
      {"http://0300.0250.1/", nullptr, "http://192.168.0.1/"},
      {"http://4294967295/", nullptr, "http://255.255.255.255/"},
      {"http://1.2.3.4./", nullptr, "http://1.2.3.4/"},
      {"http://[0:0:0:0:0:0:0:1]/", nullptr, "http://[::1]/"},
      {"http://[1:0:0:2:0:0:0:3]/", nullptr, "http://[1:0:0:2::3]/"},
      {"http://[::ffff:1.2.3.4]/", nullptr, "http://[::ffff:102:304]/"},
      {"http://B\xC3\xBC"
       "cher.example/",
       nullptr, "http://xn--bcher-kva.example/"},
      {"http://%E2%98%95.example/", nullptr, "http://xn--53h.example/"},
      {"http://xn--8i7caa/", nullptr, "http://xn--8i7caa/"},
      {"foo://ex%41mple/", nullptr, "foo://ex%41mple/"},
      {"http://EX%41MPLE.com/", nullptr, "http://example.com/"},
      // Opaque paths and hostless URLs.
      {"mailto:someone@example.com", nullptr, "mailto:someone@example.com"},
      {"sc:a b ?c", nullptr, "sc:a b%20?c"},
      {"web+demo:/.//not-a-host/", nullptr, "web+demo:/.//not-a-host/"},
      {"web+demo:/path/..//not-a-host/", nullptr, "web+demo:/.//not-a-host/"},
      // file: URLs and drive letters.
      {"file:///C|/x/../..", nullptr, "file:///C:/"},
      {"file://localhost/etc", nullptr, "file:///etc"},
      {"C|/x", "file:///D:/a/b", "file:///C:/x"},
      {"/x", "file:///D:/a/b", "file:///D:/x"},
      {"file:", "file:///a?q", "file:///a?q"},
      {"file:#f", "file:///a?q", "file:///a?q#f"},
  };
  for (const HrefCase& c : cases) {
    SCOPED_TRACE(c.input);
    std::optional<Url> base;
    if (c.base != nullptr) base = parse(c.base).value();
    Result<Url, UrlError> r = parseExact(c.input, base ? &*base : nullptr);
    ASSERT_TRUE(r.ok()) << message(r.error());
    EXPECT_EQ(r->href(), c.href);
    Result<Url, UrlError> again = parseExact(r->href());
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again->href(), r->href());
  }
}

TEST(UrlParse, Components) {
  Url u = parse("https://user:pa%20ss@Example.com:8080/a/b?x=1&y#top").value();
  EXPECT_EQ(u.scheme(), "https");
  EXPECT_EQ(u.username(), "user");
  EXPECT_EQ(u.password(), "pa%20ss");
  EXPECT_TRUE(u.hasHost());
  EXPECT_EQ(u.host(), "example.com");
  EXPECT_EQ(u.port(), "8080");
  EXPECT_EQ(u.portNumber(), std::optional<uint16_t>(8080));
  EXPECT_EQ(u.pathname(), "/a/b");
  EXPECT_EQ(u.query(), "x=1&y");
  EXPECT_EQ(u.fragment(), "top");
  EXPECT_TRUE(u.isSpecial());
  EXPECT_FALSE(u.hasOpaquePath());

  Url empty = parse("foo:?#").value();
  EXPECT_FALSE(empty.hasHost());
  EXPECT_TRUE(empty.hasOpaquePath());
  EXPECT_TRUE(empty.hasQuery());
  EXPECT_TRUE(empty.hasFragment());
  EXPECT_EQ(empty.query(), "");
  EXPECT_EQ(empty.portNumber(), std::nullopt);

  Url file = parse("file:///x").value();
  EXPECT_TRUE(file.hasHost());
  EXPECT_EQ(file.host(), "");
  std::string href = std::move(file).takeHref();
  EXPECT_EQ(href, "file:///x");
}

// Every prefix of a URL gives a clean result or a clean failure, alone and
// against a base, and what parses reparses to itself.
TEST(UrlParse, PrefixesNeverCrash) {
  const std::string full =
      "https://us\xC3\xA9r:p@[::1.2.3.4]:8080/a/./b/../%2e%2E/"
      "c?q=\xE2\x98\x95#f";
  const std::string idn =
      "http://\xD9\x85\xD8\xAB\xD8\xA7\xD9\x84.xn--mgbh0fb/p";
  Url base = parse("file:///C:/dir/file").value();
  for (const std::string& text : {full, idn}) {
    for (size_t n = 0; n <= text.size(); ++n) {
      std::string_view prefix(text.data(), n);
      for (const Url* b :
           {static_cast<const Url*>(nullptr), static_cast<const Url*>(&base)}) {
        Result<Url, UrlError> r = parseExact(prefix, b);
        if (!r) {
          EXPECT_FALSE(message(r.error()).empty());
          continue;
        }
        Result<Url, UrlError> again = parseExact(r->href());
        ASSERT_TRUE(again.ok()) << r->href();
        EXPECT_EQ(again->href(), r->href());
      }
    }
  }
}

// Plain http(s) links take a one-pass path; every other input takes the
// state machine. Both must give the same URL, so each row is also parsed
// with a tab inserted, which the fast path never accepts and the state
// machine removes. `oneAllocation` rows are the ones the fast path takes,
// a default port dropped or a "/" added included.
struct FastPathCase {
  const char* input;
  const char* href;
  bool oneAllocation;
};

TEST(UrlParse, FastPathMatchesStateMachine) {
  const FastPathCase cases[] = {
      {"https://example.com/feeds/all.atom.xml",
       "https://example.com/feeds/all.atom.xml", true},
      {"http://www.example.org", "http://www.example.org/", true},
      {"https://a.example/p?x=1&y=%20#frag!",
       "https://a.example/p?x=1&y=%20#frag!", true},
      {"https://xn--bcher-kva.example/b%C3%BCcher",
       "https://xn--bcher-kva.example/b%C3%BCcher", true},
      {"https://a..b/x/feed-item", "https://a..b/x/feed-item", true},
      {"https://example.com/a.b/.c/..d/%2", "https://example.com/a.b/.c/..d/%2",
       true},
      {"https://example.com/a/#x?y", "https://example.com/a/#x?y", true},
      {"https://example.com:443/", "https://example.com/", true},
      {"https://example.com:8080/", "https://example.com:8080/", true},
      {"http://example.com:80", "http://example.com/", true},
      {"https://example.com?q", "https://example.com/?q", true},
      {"https://example.com#f", "https://example.com/#f", true},
      // Each of these needs the state machine.
      {"https://Example.com/", "https://example.com/", false},
      {"https://example.com:0443/", "https://example.com/", false},
      {"https://example.com:/", "https://example.com/", false},
      {"https://example.com/a/./b/../c", "https://example.com/a/c", false},
      {"https://example.com/a/%2E%2e", "https://example.com/", false},
      {"https://example.com/.", "https://example.com/", false},
      {"https://example.com/a\\b", "https://example.com/a/b", false},
      {"https://example.com/a b", "https://example.com/a%20b", false},
      {"https://example.com/?a'b", "https://example.com/?a%27b", false},
      {"https://example.com/#a`b", "https://example.com/#a%60b", false},
      {"https://1.2.3.4/", "https://1.2.3.4/", false},
      {"https://example.0x10/", nullptr, false},
      {"https://u@example.com/", "https://u@example.com/", false},
      {"http://example.com/\xC3\xA9", "http://example.com/%C3%A9", false},
  };
  for (const FastPathCase& c : cases) {
    SCOPED_TRACE(c.input);
    std::string input(c.input);
    std::string tabbed = input.substr(0, 1) + "\t" + input.substr(1);
    size_t before = gAllocations;
    Result<Url, UrlError> r = parse(input);
    size_t allocations = gAllocations - before;
    Result<Url, UrlError> slow = parse(tabbed);
    if (c.href == nullptr) {
      EXPECT_FALSE(r.ok());
      EXPECT_FALSE(slow.ok());
      continue;
    }
    ASSERT_TRUE(r.ok() && slow.ok());
    EXPECT_EQ(r->href(), c.href);
    EXPECT_EQ(components(*r), components(*slow));
    EXPECT_EQ(r->hasQuery(), slow->hasQuery());
    EXPECT_EQ(r->hasFragment(), slow->hasFragment());
    if (c.oneAllocation) {
      EXPECT_EQ(allocations, 1u);
    }
  }
}

// Feed readers parse every href alone before resolving it against the base,
// so a relative one without a base fails without touching the heap.
TEST(UrlParse, RelativeWithoutBaseAllocatesNothing) {
  for (const char* input : {"post/1.html", "/root", "?q=1", "#f",
                            "//cdn.example.net/x.js", "../a b/\xC3\xA9"}) {
    SCOPED_TRACE(input);
    size_t before = gAllocations;
    Result<Url, UrlError> r = parse(input);
    size_t allocations = gAllocations - before;
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), UrlError::RelativeUrlWithoutBase);
    EXPECT_EQ(allocations, 0u);
  }
}

// Everything a parsed URL tells, for comparing the two ways of parsing.
std::string describe(const Result<Url, UrlError>& r) {
  if (!r) return "failure: " + std::string(message(r.error()));
  const Url& u = *r;
  std::string port = u.portNumber() ? std::to_string(*u.portNumber()) : "-";
  return std::string(u.href()) + " | " + std::string(u.scheme()) + " | " +
         std::string(u.username()) + " | " + std::string(u.password()) + " | " +
         (u.hasHost() ? "host " : "no host ") + std::string(u.host()) + " | " +
         std::string(u.port()) + " " + port + " | " +
         std::string(u.pathname()) + " | " + (u.hasQuery() ? "?" : "") +
         std::string(u.query()) + " | " + (u.hasFragment() ? "#" : "") +
         std::string(u.fragment()) + " | " + (u.isSpecial() ? "s" : "") +
         (u.hasOpaquePath() ? "o" : "");
}

// `parse` of `input` (alone and against `base`) is what the state machine
// gives, and so are the plain paths' URLs whenever they take the input.
// Returns whether a plain path took it.
bool expectSamePaths(const std::string& input, const Url* base) {
  std::unique_ptr<char[]> copy(new char[input.size() + 1]);
  std::copy(input.begin(), input.end(), copy.get());
  const std::string_view exact(copy.get(), input.size());
  const std::string slow = describe(detail::parseByStateMachine(exact));
  EXPECT_EQ(describe(parse(exact)), slow) << input;
  bool took = false;
  if (std::optional<Url> plain = detail::parsePlain(exact)) {
    EXPECT_EQ(describe(*std::move(plain)), slow) << input;
    took = true;
  }
  if (base != nullptr) {
    const std::string slowAgainst =
        describe(detail::parseByStateMachine(exact, base));
    EXPECT_EQ(describe(parse(exact, base)), slowAgainst)
        << input << " against " << base->href();
    if (std::optional<Url> plain = detail::parsePlain(exact, base)) {
      EXPECT_EQ(describe(*std::move(plain)), slowAgainst)
          << input << " against " << base->href();
      took = true;
    }
  }
  return took;
}

// The plain path against the state machine over the published parser
// cases, inputs and bases alike.
TEST(UrlPlainPath, AgreesWithStateMachineOnTestData) {
  bool tookSome = false;
  for (const char* name :
       {"urltestdata.json", "urltestdata-javascript-only.json",
        "ada-extra/ada_long_urltestdata.json",
        "ada-extra/ada_extra_urltestdata.json"}) {
    std::optional<Json> cases = loadTestData(name);
    ASSERT_TRUE(cases.has_value());
    for (const Json& c : cases->items) {
      const Json* input = c.get("input");
      if (c.kind != Json::Object || input == nullptr) continue;
      const Json* base = c.get("base");
      std::optional<Url> baseUrl;
      if (base != nullptr && base->kind == Json::String) {
        tookSome |= expectSamePaths(base->text, nullptr);
        if (Result<Url, UrlError> b = parse(base->text)) {
          baseUrl = std::move(b).value();
        }
      }
      tookSome |= expectSamePaths(input->text, baseUrl ? &*baseUrl : nullptr);
    }
  }
  EXPECT_TRUE(tookSome);
}

// Plain links with one byte changed or inserted, each byte value at each
// position: every input the plain path takes must come out as the state
// machine gives it, and every other one is left to the state machine.
// Rows of under seventeen bytes take the byte-at-a-time scan, rows of up
// to thirty-two the sixteen-byte one, longer rows the thirty-two-byte one
// where the processor has AVX2; the changes fall at every block end and
// around '/', '?', '#' and the port.
TEST(UrlPlainPath, AgreesWithStateMachineOneByteOff) {
  const char* const plain[] = {
      "http://a.b/c.d",
      "https://e.example/",
      "http://www.example.org:8080/2024/01/a-long-post-title-with-words/",
      "https://cdn.example.net/img/x.jpg?w=460&q=55&auto=format#top-of-it",
      "https://example.com:443/a/.b/c./%2/d?e/../f#g?h#i",
      // Relative references, against the base below.
      "p",
      "post/1.html?x=1#y",
      "/2024/01/15/a-long-post-title-with-words/",
      "?page=3&sort=date",
      "#comments",
      ".a/b..c/%2/d?e/../f#g?h",
  };
  Url base = parse("https://www.example.com/blog/2024/feed.xml").value();
  for (const char* text : plain) {
    const std::string row(text);
    SCOPED_TRACE(row);
    EXPECT_TRUE(expectSamePaths(row, &base));
    for (size_t at = 0; at <= row.size(); ++at) {
      for (unsigned byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        if (at < row.size()) {
          std::string changed = row;
          changed[at] = c;
          expectSamePaths(changed, &base);
        }
        std::string inserted = row;
        inserted.insert(at, 1, c);
        expectSamePaths(inserted, &base);
      }
    }
  }
}

// Dot segments, ports, hosts and relative forms next to what the plain
// paths take, against bases of every kind.
TEST(UrlPlainPath, AgreesWithStateMachineNearPlain) {
  const char* const inputs[] = {
      "http://a.b/.",
      "http://a.b/..",
      "http://a.b/%2e",
      "http://a.b/%2E%2e/",
      "http://a.b/.%2e?x",
      "http://a.b/x/%2e.#y",
      "http://a.b/x/.../y",
      "http://a.b/x/.a/%2ex/%2",
      "http://a.b/x?/../y",
      "http://a.b/x#/./y",
      "http://a.b:80/",
      "https://a.b:80/",
      "http://a.b:65535/",
      "http://a.b:65536/",
      "http://a.b:123456/",
      "http://a.b:08/",
      "http://a.b:8a/",
      "http://a.b:/x",
      "http://1.2.3.4/",
      "http://a.0x10/",
      "http://a.9z/",
      "http://a.b./",
      "http://./",
      "http://../",
      "http://a..b/",
      "http://-/",
      "http:///a",
      "http://a@b/",
      "http://a:b@c/",
      "http://a\\b/",
      "http://xn--/",
      "http://a.b?q#f",
      "http://a.b#f?q",
      "http://a.b/p?q?r#s#t",
      "https://0.example/x",
      "http://a.b/x/",
      // Relative references.
      ".",
      "..",
      "./x",
      "../x",
      "%2e/x",
      "x/..",
      "x/./y",
      "//h/x",
      "/",
      "/.",
      "?",
      "#",
      "a:b",
      "a+b-c.d:e",
      "a+b/c:d",
      "\\x",
      "x\\y",
      "C:/x",
  };
  std::vector<Url> bases;
  for (const char* text :
       {"https://www.example.com/blog/2024/feed.xml",
        "http://u:p@example.com:8080/a/b?q=1#f", "https://example.com/?",
        "https://example.com/a/", "ftp://example.com/a/b", "file:///C:/a/b",
        "foo://h/a/b", "mailto:a@b"}) {
    bases.push_back(parse(text).value());
  }
  for (const char* text : inputs) {
    SCOPED_TRACE(text);
    const std::string row(text);
    for (const Url& base : bases) expectSamePaths(row, &base);
    const Url& base = bases[1];
    // The same with the host (or a relative path) and the path moved
    // across block ends.
    const size_t scheme = row.find("://");
    for (size_t pad = 1; pad <= 40; ++pad) {
      std::string longerHost = row;
      longerHost.insert(scheme == std::string::npos ? 0 : scheme + 3,
                        std::string(pad, 'x'));
      expectSamePaths(longerHost, &base);
      expectSamePaths(row + "/" + std::string(pad, 'y') + "/..", &base);
    }
  }
}

// Long non-ASCII labels stay fast: marks are reordered by a sort, and
// Punycode labels of more than 4096 code points fail.
TEST(UrlParse, LongInternationalLabels) {
  auto repeat = [](std::string_view unit, size_t count) {
    std::string s;
    for (size_t i = 0; i < count; ++i) s += unit;
    return s;
  };
  // U+0316 (class 220) and U+0301 (class 230), alternating.
  std::string marks = "a" + repeat("\xCC\x96\xCC\x81", 2000);
  Result<Url, UrlError> r = parseExact("http://" + marks + "/");
  ASSERT_TRUE(r.ok()) << message(r.error());
  EXPECT_EQ(r->host().substr(0, 4), "xn--");
  Result<Url, UrlError> again = parseExact(r->href());
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again->href(), r->href());

  Result<Url, UrlError> fits =
      parseExact("http://" + repeat("\xC3\xA9", 4096) + "/");
  EXPECT_TRUE(fits.ok());
  Result<Url, UrlError> tooLong =
      parseExact("http://" + repeat("\xC3\xA9", 4097) + "/");
  ASSERT_FALSE(tooLong.ok());
  EXPECT_EQ(tooLong.error(), UrlError::InvalidInternationalDomainName);
}

struct PunycodeCase {
  std::u32string unicode;
  const char* encoded;
};

// RFC 3492 section 7.1 samples (without their "xn--" prefix).
TEST(Punycode, RoundTrips) {
  const PunycodeCase cases[] = {
      {U"\u0644\u064A\u0647\u0645\u0627\u0628\u062A\u0643\u0644\u0645\u0648"
       U"\u0634\u0639\u0631\u0628\u064A\u061F",
       "egbpdaj6bu4bxfgehfvwxn"},
      {U"\u4ED6\u4EEC\u4E3A\u4EC0\u4E48\u4E0D\u8BF4\u4E2D\u6587",
       "ihqwcrb4cv8a8dqg056pqjye"},
      {U"3\u5E74B\u7D44\u91D1\u516B\u5148\u751F", "3B-ww4c5e180e575a65lsy2b"},
      {U"b\u00FCcher", "bcher-kva"},
      {U"\u2615", "53h"},
  };
  for (const PunycodeCase& c : cases) {
    std::string out;
    ASSERT_TRUE(idna::punycodeEncode(c.unicode, out));
    EXPECT_EQ(out, c.encoded);
    std::u32string back;
    ASSERT_TRUE(idna::punycodeDecode(c.encoded, back));
    EXPECT_EQ(back, c.unicode);
  }
  std::u32string out;
  for (const char* bad : {"a!", "99999999999", "-"}) {
    SCOPED_TRACE(bad);
    if (std::string_view(bad) == "-") {
      EXPECT_TRUE(idna::punycodeDecode(bad, out));
      EXPECT_TRUE(out.empty());
    } else {
      EXPECT_FALSE(idna::punycodeDecode(bad, out));
    }
  }
}

}  // namespace
}  // namespace platform::url
