// Feed discovery: the feeds that an HTML page names in its
// `<link rel="alternate" type="application/rss+xml" href="...">` elements.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace feed::parser {

// One feed a page links to.
struct DiscoveredFeed {
  // The link's href resolved against the page's base URL; as written
  // (without its surrounding white space) when it does not resolve.
  std::string href;
  // The media type's essence in ASCII lower case ("application/atom+xml").
  std::string type;
  // The link's title attribute, when it has one.
  std::optional<std::string> title;
};

// The feeds that `html` (UTF-8 text of an HTML page) names, in document
// order: every `link` element, in the head or the body, whose `rel` holds
// the token "alternate" (a list separated by ASCII white space, compared
// ASCII case-insensitively), whose `type` is a feed type (RSS, Atom, RSS
// 1.0, JSON Feed, with any parameters) and whose `href` is not empty. The
// hrefs resolve against the page's base URL: the href of the first `base`
// element that has one, wherever it stands, itself resolved against
// `pageUrl`; else `pageUrl`. Text inside script, style, title, textarea and
// the other raw-text elements is read as a browser reads it, so markup in
// a script is not taken for a link. Never fails; time and memory are linear
// in the input.
std::vector<DiscoveredFeed> discoverFeeds(
    std::string_view html, std::optional<std::string_view> pageUrl);

}  // namespace feed::parser
