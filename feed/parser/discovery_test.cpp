// Tests of feed discovery over page shapes found on the web.
#include "feed/parser/discovery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace feed::parser {
namespace {

// Checks discoverFeeds in two ways: against a table of small pages with the feeds each must give,
// and against every prefix of one page, where the number of feeds may not drop as the prefix
// grows. Both tests call it through discoverExact, which hands over a heap copy of the page.
// Results are compared by position, so a row's expected feeds must stand in document order.
struct Found {
  std::string href;
  std::string type;
  // Unset means the link has no title attribute at all; a title written as an empty string would
  // be a set, empty value and compare unequal.
  std::optional<std::string> title;
};

// One table row. An unset `pageUrl` reads the page with no URL to resolve against, and an empty
// `expected` says that the page names no feed. `html` is a C string, so a row's page cannot hold a
// NUL.
struct Case {
  const char* name;
  const char* html;
  std::optional<std::string_view> pageUrl;
  std::vector<Found> expected;
};

constexpr std::string_view kPage = "https://example.com/blog/post.html";

// The page in a buffer of its exact size, so that a read past its end is
// caught by the sanitizers.
std::vector<DiscoveredFeed> discoverExact(std::string_view html,
                                          std::optional<std::string_view> url) {
  // No terminating NUL is added. A size of 0, which the prefix test's first round asks for, still
  // gives a valid pointer to an empty array.
  auto copy = std::make_unique<char[]>(html.size());
  std::copy(html.begin(), html.end(), copy.get());
  // The buffer is freed on return; the feeds outlive it because DiscoveredFeed holds its own
  // strings, not views into the page.
  return discoverFeeds(std::string_view(copy.get(), html.size()), url);
}

TEST(DiscoverFeeds, FindsTheFeedsOfPageShapes) {
  const Case cases[] = {
      {"relative href against the page",
       R"(<html><head><link rel="alternate" type="application/rss+xml" )"
       R"(title="Posts" href="/feed.xml"></head></html>)",
       kPage,
       {{"https://example.com/feed.xml", "application/rss+xml", "Posts"}}},
      {"attributes in another order, unquoted and single-quoted",
       R"(<link href=feed.atom type='application/atom+xml' rel=alternate>)",
       kPage,
       {{"https://example.com/blog/feed.atom", "application/atom+xml",
         std::nullopt}}},
      {"names and values in upper case, type parameters",
       R"(<LINK REL="ALTERNATE" TYPE="Application/RSS+XML; charset=utf-8" )"
       R"(HREF="http://feeds.example.net/x">)",
       kPage,
       {{"http://feeds.example.net/x", "application/rss+xml", std::nullopt}}},
      {"rel as a token list with other tokens and odd spacing",
       "<link rel=\"feed\talternate\" type=\"application/feed+json\" "
       "href=\"feed.json\">",
       kPage,
       {{"https://example.com/blog/feed.json", "application/feed+json",
         std::nullopt}}},
      {"every feed type in document order, links in the body too",
       R"(<head><link rel=alternate type=application/json href=a.json>)"
       R"(<link rel=alternate type=application/rdf+xml href=b.rdf></head>)"
       R"(<body><p><link rel=alternate type=application/x-rss+xml href=c>)"
       R"(<link rel=alternate type=application/x-atom+xml href=d></body>)",
       kPage,
       {{"https://example.com/blog/a.json", "application/json", std::nullopt},
        {"https://example.com/blog/b.rdf", "application/rdf+xml", std::nullopt},
        {"https://example.com/blog/c", "application/x-rss+xml", std::nullopt},
        {"https://example.com/blog/d", "application/x-atom+xml",
         std::nullopt}}},
      {"base href, itself relative, applies to links before it",
       R"(<link rel=alternate type=application/atom+xml href=early.atom>)"
       R"(<base href="/news/"><base href="/ignored/">)"
       R"(<link rel=alternate type=application/rss+xml href=late.rss>)",
       kPage,
       {{"https://example.com/news/early.atom", "application/atom+xml",
         std::nullopt},
        {"https://example.com/news/late.rss", "application/rss+xml",
         std::nullopt}}},
      {"a base without href does not count",
       R"(<base target=_top><base href="https://cdn.example.org/">)"
       R"(<link rel=alternate type=application/rss+xml href=r>)",
       kPage,
       {{"https://cdn.example.org/r", "application/rss+xml", std::nullopt}}},
      {"a base href that does not parse leaves the page's URL",
       R"(<base href="http://[bad/"><link rel=alternate type=application/rss+xml href=r>)",
       kPage,
       {{"https://example.com/blog/r", "application/rss+xml", std::nullopt}}},
      {"references decoded in href and title, white space trimmed",
       R"(<link rel=alternate type=application/rss+xml title="A &amp; B" )"
       R"(href="  /f?a=1&amp;b=2 ">)",
       kPage,
       {{"https://example.com/f?a=1&b=2", "application/rss+xml", "A & B"}}},
      {"not feeds: other rel, other type, no type, empty href",
       R"(<link rel=stylesheet type=text/css href=s.css>)"
       R"(<link rel=alternate hreflang=fr href=/fr/>)"
       R"(<link rel="alternate stylesheet" type=text/css href=t.css>)"
       R"(<link rel=alternates type=application/rss+xml href=x>)"
       R"(<link rel=alternate type=application/rss+xml href="  ">)"
       R"(<link rel=alternate type=application/rss+xml>)"
       R"(<a rel=alternate type=application/rss+xml href=a>a</a>)",
       kPage,
       {}},
      {"markup inside script, style, title, textarea and comments is text",
       R"(<script>document.write('<link rel=alternate )"
       R"(type=application/rss+xml href=s>')</script>)"
       R"(<style>/* <link rel=alternate type=application/rss+xml href=t> */)"
       R"(</style><title><link rel=alternate type=application/rss+xml )"
       R"(href=u></title><!-- <link rel=alternate )"
       R"(type=application/rss+xml href=v> -->)"
       R"(<textarea><link rel=alternate type=application/rss+xml )"
       R"(href=w></textarea>)"
       R"(<link rel=alternate type=application/rss+xml href=real>)",
       kPage,
       {{"https://example.com/blog/real", "application/rss+xml",
         std::nullopt}}},
      {"no page URL: relative hrefs as written, absolute ones parsed",
       R"(<link rel=alternate type=application/rss+xml href=/feed>)"
       R"(<link rel=alternate type=application/rss+xml href=HTTP://A.example>)",
       std::nullopt,
       {{"/feed", "application/rss+xml", std::nullopt},
        {"http://a.example/", "application/rss+xml", std::nullopt}}},
      {"an href that does not parse stays as written",
       R"(<link rel=alternate type=application/rss+xml href="http://[x">)",
       kPage,
       {{"http://[x", "application/rss+xml", std::nullopt}}},
      {"a page cut inside a link tag names nothing",
       R"(<link rel=alternate type=application/rss+xml href=/feed)",
       kPage,
       {}},
  };
  for (const Case& c : cases) {
    // Names the row in a failure message, since all rows share the same assertion lines.
    SCOPED_TRACE(c.name);
    const auto feeds = discoverExact(c.html, c.pageUrl);
    // Must be fatal: the loop below indexes `expected` by the size of `feeds`, so a surplus feed
    // would read past its end. A mismatch here also ends the test, leaving the later rows unrun.
    ASSERT_EQ(feeds.size(), c.expected.size());
    for (size_t i = 0; i < feeds.size(); ++i) {
      EXPECT_EQ(feeds[i].href, c.expected[i].href);
      EXPECT_EQ(feeds[i].type, c.expected[i].type);
      EXPECT_EQ(feeds[i].title, c.expected[i].title);
    }
  }
}

TEST(DiscoverFeeds, EveryPrefixOfAPageGivesAResult) {
  const std::string_view page =
      R"(<!DOCTYPE html><html><head><base href="/b/"><title>T</title>)"
      R"(<link rel="alternate" type="application/atom+xml" title="x" )"
      R"(href="feed.atom"><script>var s = "<link>";</script></head>)"
      R"(<body><link rel=alternate type=application/feed+json href=j>)";
  size_t lastCount = 0;
  // The bound is inclusive so that the last round reads the whole page, which the final check
  // relies on.
  for (size_t length = 0; length <= page.size(); ++length) {
    // Copying each prefix matters here: a view into `page` itself would let a read past the prefix
    // land in the rest of the literal and go unnoticed.
    const auto feeds = discoverExact(page.substr(0, length), kPage);
    // A prefix can only name fewer feeds than a longer prefix.
    EXPECT_GE(feeds.size(), lastCount) << length;
    lastCount = feeds.size();
  }
  // The two are the Atom link in the head and the JSON Feed link in the body. The "<link>" in the
  // script is text and has no attributes, so it adds none. This also keeps the loop from passing
  // with nothing ever found.
  EXPECT_EQ(lastCount, 2u);
}

}  // namespace
}  // namespace feed::parser
