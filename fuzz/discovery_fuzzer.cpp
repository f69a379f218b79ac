// Fuzzes feed discovery. The input's first line is the page URL (an empty
// line or no line break: none), the rest the HTML page. Invariants: no
// crash; every type is one of the feed types in lower case; every href is
// non-empty and trimmed, and either an absolute URL that parses again to
// itself or a text that does not resolve against the page URL (checked when
// no base element can have changed it); the results together stay within
// the linear budget the contract names; a prefix of the page names no more
// feeds than the page.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "feed/parser/discovery.h"
#include "platform/url/url.h"

namespace {

using feed::parser::DiscoveredFeed;
using feed::parser::discoverFeeds;

[[noreturn]] void fail(const char* what, std::string_view detail) {
  std::fprintf(stderr, "%s: %.*s\n", what, static_cast<int>(detail.size()),
               detail.data());
  std::abort();
}

bool isHtmlSpace(char c) {
  return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

bool isFeedType(std::string_view type) {
  for (std::string_view known :
       {"application/rss+xml", "application/atom+xml", "application/rdf+xml",
        "application/feed+json", "application/json", "application/x-rss+xml",
        "application/x-atom+xml"}) {
    if (type == known) return true;
  }
  return false;
}

// Whether the page may hold a base element: "base" in any case.
bool mayHoldBase(std::string_view html) {
  for (size_t i = 0; i + 4 <= html.size(); ++i) {
    auto lower = [&](size_t k) {
      char c = html[i + k];
      return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    if (lower(0) == 'b' && lower(1) == 'a' && lower(2) == 's' &&
        lower(3) == 'e') {
      return true;
    }
  }
  return false;
}

void check(const DiscoveredFeed& found, std::string_view html,
           std::optional<std::string_view> pageUrl) {
  if (!isFeedType(found.type)) fail("not a feed type", found.type);
  const std::string& href = found.href;
  if (href.empty()) fail("empty href", html);
  if (isHtmlSpace(href.front()) || isHtmlSpace(href.back())) {
    fail("href not trimmed", href);
  }
  if (auto again = platform::url::parse(href)) {
    if (again->href() != href) fail("href does not parse to itself", href);
    return;
  }
  // Left as written: it must be one that the page URL cannot resolve.
  if (!pageUrl || mayHoldBase(html)) return;
  auto base = platform::url::parse(*pageUrl);
  if (base && platform::url::parse(href, &*base)) {
    fail("href resolves but was left as written", href);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::optional<std::string_view> pageUrl;
  std::string_view html = input;
  if (const size_t eol = input.find('\n'); eol != std::string_view::npos) {
    if (eol > 0) pageUrl = input.substr(0, eol);
    html = input.substr(eol + 1);
  }
  const auto feeds = discoverFeeds(html, pageUrl);
  size_t outputBytes = 0;
  for (const DiscoveredFeed& found : feeds) {
    check(found, html, pageUrl);
    outputBytes += found.href.size() + (found.title ? found.title->size() : 0);
  }
  const size_t inputBytes = html.size() + (pageUrl ? pageUrl->size() : 0);
  if (outputBytes > feed::parser::discoveryBudget(inputBytes)) {
    fail("results past the linear budget", html.substr(0, 200));
  }
  const auto prefix = discoverFeeds(html.substr(0, html.size() / 2), pageUrl);
  if (prefix.size() > feeds.size()) fail("a prefix names more feeds", html);
  return 0;
}
