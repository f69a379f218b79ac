// Feed discovery over the HTML tokenizer: link elements with rel
// "alternate" and a feed media type, resolved against the page's base URL.
#include "feed/parser/discovery.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "feed/parser/sanitize/html_rewrite.h"
#include "platform/html/tokenizer.h"
#include "platform/url/url.h"

namespace feed::parser {
namespace {

using platform::html::Token;
using platform::html::TokenKind;

// The media types that name a feed in a link element: the registered ones
// (RSS has none, so its de facto name), RSS 1.0's RDF, JSON Feed's own and
// the plain JSON type its first version used, and the "x-" forms of older
// pages.
constexpr std::string_view kFeedTypes[] = {
    "application/rss+xml",   "application/atom+xml", "application/rdf+xml",
    "application/feed+json", "application/json",     "application/x-rss+xml",
    "application/x-atom+xml"};

// ASCII white space as HTML defines it (tab, LF, FF, CR, space).
constexpr bool isHtmlSpace(char c) {
  return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

std::string_view trimHtmlSpace(std::string_view text) {
  while (!text.empty() && isHtmlSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isHtmlSpace(text.back())) text.remove_suffix(1);
  return text;
}

constexpr char asciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsAsciiCaseless(std::string_view a, std::string_view lower) {
  if (a.size() != lower.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (asciiLower(a[i]) != lower[i]) return false;
  }
  return true;
}

// Whether the space-separated token list `rel` holds "alternate".
bool relHoldsAlternate(std::string_view rel) {
  size_t i = 0;
  while (i < rel.size()) {
    while (i < rel.size() && isHtmlSpace(rel[i])) ++i;
    const size_t start = i;
    while (i < rel.size() && !isHtmlSpace(rel[i])) ++i;
    if (equalsAsciiCaseless(rel.substr(start, i - start), "alternate")) {
      return true;
    }
  }
  return false;
}

// The feed type that the `type` attribute names (its essence, before any
// parameters, in lower case), or nothing.
std::optional<std::string_view> feedTypeOf(std::string_view type) {
  const std::string_view essence =
      trimHtmlSpace(type.substr(0, type.find(';')));
  for (std::string_view known : kFeedTypes) {
    if (equalsAsciiCaseless(essence, known)) return known;
  }
  return std::nullopt;
}

std::optional<std::string_view> attributeOf(const Token& token,
                                            std::string_view name) {
  for (size_t i = 0; i < token.attributeCount; ++i) {
    if (token.attributes[i].name == name) return token.attributes[i].value;
  }
  return std::nullopt;
}

}  // namespace

std::vector<DiscoveredFeed> discoverFeeds(
    std::string_view html, std::optional<std::string_view> pageUrl) {
  std::vector<DiscoveredFeed> feeds;
  // The first base href, kept until the end: it is the base of every link,
  // also of those before it (WHATWG HTML 2.4.1, "document base URL").
  std::optional<std::string> baseHref;
  platform::html::Tokenizer tokenizer(html);
  for (Token token = tokenizer.next(); token.kind != TokenKind::EndOfFile;
       token = tokenizer.next()) {
    if (token.kind != TokenKind::StartTag) continue;
    if (token.data == "link") {
      const auto rel = attributeOf(token, "rel");
      const auto type = attributeOf(token, "type");
      const auto href = attributeOf(token, "href");
      if (!rel || !type || !href || !relHoldsAlternate(*rel)) continue;
      const auto feedType = feedTypeOf(*type);
      const std::string_view written = trimHtmlSpace(*href);
      if (!feedType || written.empty()) continue;
      DiscoveredFeed found{std::string(written), std::string(*feedType),
                           std::nullopt};
      if (const auto title = attributeOf(token, "title")) {
        found.title = std::string(*title);
      }
      feeds.push_back(std::move(found));
    } else if (token.data == "base") {
      if (const auto href = attributeOf(token, "href"); href && !baseHref) {
        baseHref = std::string(*href);
      }
    } else if (const auto state = sanitize::contentStateAfter(token.data)) {
      tokenizer.setState(*state);
    }
  }
  if (feeds.empty()) return feeds;

  std::optional<platform::url::Url> base;
  if (pageUrl) {
    if (auto parsed = platform::url::parse(*pageUrl)) base = std::move(*parsed);
  }
  if (baseHref) {
    // A base href that does not parse leaves the page's URL as the base.
    if (auto parsed =
            platform::url::parse(*baseHref, base ? &*base : nullptr)) {
      base = std::move(*parsed);
    }
  }
  for (DiscoveredFeed& found : feeds) {
    if (auto resolved =
            platform::url::parse(found.href, base ? &*base : nullptr)) {
      found.href = std::move(*resolved).takeHref();
    }
  }
  return feeds;
}

}  // namespace feed::parser
