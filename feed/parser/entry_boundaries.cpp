// The entry scanner: XML markup stepped over byte by byte, resumable at any
// byte, with the open elements near the root.
#include "feed/parser/entry_boundaries.h"

#include <algorithm>
#include <array>

#include "feed/parser/util/byte_set.h"
#include "platform/xml/find_byte.h"

namespace feed::parser {
namespace {

bool isXmlSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

using util::ByteSet;
using util::byteSet;

constexpr ByteSet kNameEnds = byteSet(" \t\n\r/>");

bool in(const ByteSet& set, char c) {
  return set[static_cast<unsigned char>(c)];
}

// What may follow an attribute value in a start tag.
bool followsValue(char c) { return isXmlSpace(c) || c == '/' || c == '>'; }

// The tag name after `skip` bytes of `tag` ("<" or "</").
std::string_view tagName(std::string_view tag, size_t skip) {
  size_t end = skip;
  while (end < tag.size() && !in(kNameEnds, tag[end])) ++end;
  return tag.substr(skip, end - skip);
}

std::pair<std::string_view, std::string_view> splitName(std::string_view name) {
  const size_t colon = name.rfind(':');
  if (colon == std::string_view::npos) return {{}, name};
  return {name.substr(0, colon), name.substr(colon + 1)};
}

// Reads the attributes of a start tag whose name ends at `at`, appending
// its namespace declarations to `namespaces` when given; false when they
// are not well-formed (each a name, '=' and a quoted value).
bool readNamespaces(
    std::string_view tag, size_t at,
    std::vector<std::pair<std::string, std::string>>* namespaces) {
  const size_t end = tag.size() - 1;  // the '>'
  for (;;) {
    while (at < end && isXmlSpace(tag[at])) ++at;
    if (at == end || (tag[at] == '/' && at + 1 == end)) return true;
    const size_t nameStart = at;
    while (at < end && !isXmlSpace(tag[at]) && tag[at] != '=') ++at;
    const std::string_view name = tag.substr(nameStart, at - nameStart);
    while (at < end && isXmlSpace(tag[at])) ++at;
    if (name.empty() || at == end || tag[at] != '=') return false;
    ++at;
    while (at < end && isXmlSpace(tag[at])) ++at;
    if (at == end || (tag[at] != '"' && tag[at] != '\'')) return false;
    const size_t close = tag.find(tag[at], at + 1);
    if (close == std::string_view::npos || close >= end) return false;
    const std::string_view value = tag.substr(at + 1, close - at - 1);
    at = close + 1;
    if (at < end && !isXmlSpace(tag[at]) && tag[at] != '/') return false;
    constexpr std::string_view kXmlns = "xmlns";
    if (namespaces == nullptr) continue;
    if (name == kXmlns) {
      namespaces->emplace_back(std::string(), std::string(value));
    } else if (name.size() > kXmlns.size() + 1 &&
               name.substr(0, kXmlns.size() + 1) == "xmlns:") {
      namespaces->emplace_back(std::string(name.substr(kXmlns.size() + 1)),
                               std::string(value));
    }
  }
}

}  // namespace

EntryBoundaries::Ns EntryBoundaries::namespaceOf(
    std::string_view prefix) const {
  for (auto open = open_.rbegin(); open != open_.rend(); ++open) {
    for (const auto& [declared, uri] : open->namespaces) {
      if (declared != prefix) continue;
      // A URI written with references is read decoded; it is not worth
      // decoding here.
      if (uri.find('&') != std::string::npos) return Ns::Unknown;
      if (uri.empty()) return Ns::None;
      if (uri == "http://www.w3.org/2005/Atom") return Ns::Atom;
      if (uri == "http://purl.org/atom/ns#") return Ns::Atom03;
      if (uri == "http://purl.org/rss/1.0/") return Ns::Rss10;
      if (uri == "http://backend.userland.com/rss2" ||
          uri == "http://blogs.law.harvard.edu/tech/rss") {
        return Ns::Rss20;
      }
      return Ns::Other;
    }
  }
  if (prefix.empty()) return Ns::None;
  return prefix == "xml" ? Ns::Other : Ns::Unknown;
}

bool EntryBoundaries::isEntryName(std::string_view local,
                                  uint64_t depth) const {
  // An element in no namespace takes the one the driver sets as the
  // default for the root's format.
  switch (root_) {
    case Root::Rss:
      return depth == 3 && inChannel_ && local == "item";
    case Root::Atom:
    case Root::Atom03:
    case Root::Rdf:
      return depth == 2 && local == (root_ == Root::Rdf ? "item" : "entry");
    default:
      return false;
  }
}

void EntryBoundaries::stop(uint64_t at, std::vector<Boundary>& out) {
  stopped_ = true;
  out.push_back({Boundary::Stop, at, at, {}});
}

void EntryBoundaries::endTag(std::string_view tag, uint64_t begin, uint64_t end,
                             std::vector<Boundary>& out) {
  const std::string_view name = tagName(tag, 2);
  if (depth_ == 0) return stop(begin, out);
  // Only white space may follow the name; a recovering read takes an end
  // tag with more for no end tag of that element.
  for (size_t i = 2 + name.size(); i + 1 < tag.size(); ++i) {
    if (!isXmlSpace(tag[i])) return stop(begin, out);
  }
  // An end tag that closes another element than the last one opened is an
  // error, or a repair that a recovering read makes its own way.
  const size_t start = nameStarts_.back();
  if (std::string_view(names_).substr(start) != name) return stop(begin, out);
  names_.resize(start);
  nameStarts_.pop_back();
  if (depth_ <= open_.size()) open_.pop_back();
  if (entryDepth_ != 0 && depth_ == entryDepth_) {
    out.push_back({Boundary::EntryEnd, begin, end, {}});
    entryDepth_ = 0;
  }
  if (depth_ == 2 && inChannel_) inChannel_ = false;
  --depth_;
  if (depth_ == 0) stopped_ = true;
}

void EntryBoundaries::startTag(std::string_view tag, uint64_t begin,
                               uint64_t end, std::vector<Boundary>& out) {
  const std::string_view name = tagName(tag, 1);
  const bool empty = tag.size() >= 3 && tag[tag.size() - 2] == '/';
  const uint64_t depth = depth_ + 1;
  if (!empty) {
    nameStarts_.push_back(names_.size());
    names_.append(name);
  }
  if (tagMalformed_) return stop(begin, out);
  // Only the namespaces of the entries and the elements around them tell
  // entries apart: below an entry (depth 3 in Atom and RSS 1.0, 4 in RSS)
  // a name is all that is kept.
  if (depth > (root_ == Root::Rss ? 3u : 2u)) {
    // A recovering read takes attributes without quotes as HTML does, in
    // which a '/' before the '>' may end a value instead of the element:
    // such a tag stops the scan too, as it does near the root.
    if (recovering_ && !readNamespaces(tag, 1 + name.size(), nullptr)) {
      return stop(begin, out);
    }
    if (!empty) ++depth_;
    return;
  }
  Open open{std::string(name), {}};
  if (name.empty() || !readNamespaces(tag, 1 + name.size(), &open.namespaces)) {
    return stop(begin, out);
  }
  open_.push_back(std::move(open));
  const auto [prefix, local] = splitName(name);
  if (depth == 1) {
    const Ns ns = namespaceOf(prefix);
    if (ns == Ns::Unknown) return stop(begin, out);
    if (local == "feed") {
      root_ = ns == Ns::Atom03 ? Root::Atom03 : Root::Atom;
    } else if (local == "rss") {
      root_ = Root::Rss;
    } else if (local == "RDF") {
      root_ = Root::Rdf;
    } else {
      root_ = Root::None;
      stopped_ = true;
    }
    out.push_back({Boundary::RootTag, begin, end, std::string(name)});
  } else if (root_ == Root::Rss && depth == 2 && !channelSeen_ &&
             local == "channel") {
    channelSeen_ = true;
    inChannel_ = !empty;
    out.push_back({Boundary::ContainerTag, begin, end, std::string(name)});
  } else if (isEntryName(local, depth)) {
    const Ns ns = namespaceOf(prefix);
    bool entry = false;
    switch (ns) {
      case Ns::Unknown:
        return stop(begin, out);
      case Ns::None:
        entry = true;
        break;
      case Ns::Atom:
        entry = root_ == Root::Atom;
        break;
      case Ns::Atom03:
        entry = root_ == Root::Atom03;
        break;
      case Ns::Rss10:
        entry = root_ == Root::Rss || root_ == Root::Rdf;
        break;
      case Ns::Rss20:
        entry = root_ == Root::Rss;
        break;
      case Ns::Other:
        break;
    }
    if (entry) {
      out.push_back({Boundary::EntryStart, begin, begin, {}});
      if (empty) {
        out.push_back({Boundary::EntryEnd, begin, end, {}});
      } else {
        entryDepth_ = depth;
      }
    }
  }
  if (empty) {
    open_.pop_back();
    if (depth == 1) stopped_ = true;
  } else {
    depth_ = depth;
  }
}

void EntryBoundaries::scan(std::string_view window, uint64_t base,
                           std::vector<Boundary>& out) {
  const uint64_t end = base + window.size();
  auto at = [&](uint64_t offset) {
    return window[static_cast<size_t>(offset - base)];
  };
  // The first `c` at or after `from`, or `end`. Most searches end within a
  // few bytes (between two tags, in a short value or name), where the
  // first sixteen bytes tested at once cost less than a memchr call.
  auto find = [&](uint64_t from, char c) {
    const size_t found =
        platform::xml::findByte(window, c, static_cast<size_t>(from - base));
    return found == std::string_view::npos ? end : base + found;
  };
  // Finishes the markup that ends just before `after`.
  auto finish = [&](uint64_t after) {
    const Markup kind = markup_;
    const uint64_t begin = tokenStart_;
    markup_ = Markup::Text;
    pos_ = tokenStart_ = after;
    if (kind != Markup::StartTag && kind != Markup::EndTag) return;
    const std::string_view tag = window.substr(
        static_cast<size_t>(begin - base), static_cast<size_t>(after - begin));
    if (kind == Markup::StartTag) {
      startTag(tag, begin, after, out);
    } else {
      endTag(tag, begin, after, out);
    }
  };
  while (!stopped_ && pos_ < end) {
    switch (markup_) {
      case Markup::Text: {
        const uint64_t lt = find(pos_, '<');
        if (lt == end) {
          pos_ = tokenStart_ = end;
          break;
        }
        tokenStart_ = lt;
        pos_ = tokenStart_ + 1;
        markup_ = Markup::Open;
        break;
      }
      case Markup::Open: {
        const std::string_view rest =
            window.substr(static_cast<size_t>(tokenStart_ - base));
        if (rest.size() < 2) {
          pos_ = end;
          break;
        }
        const char c = rest[1];
        if (c == '/') {
          markup_ = Markup::EndTag;
          pos_ = tokenStart_ + 2;
        } else if (c == '?') {
          markup_ = Markup::Pi;
          pos_ = tokenStart_ + 2;
        } else if (c != '!') {
          // A '<' that starts no name is an error, or text when
          // recovering.
          const auto first = static_cast<unsigned char>(c);
          if (!((first >= 'a' && first <= 'z') ||
                (first >= 'A' && first <= 'Z') || first == '_' ||
                first == ':' || first >= 0x80)) {
            stop(tokenStart_, out);
            break;
          }
          markup_ = Markup::StartTag;
          quote_ = 0;
          valueClosed_ = tagMalformed_ = false;
          pos_ = tokenStart_ + 1;
        } else {
          struct Opening {
            std::string_view text;
            Markup kind;
          };
          constexpr Opening kOpenings[] = {
              {"<!--", Markup::Comment},
              {"<![CDATA[", Markup::CData},
              {"<!DOCTYPE", Markup::Doctype},
          };
          bool waiting = false;
          for (const Opening& opening : kOpenings) {
            const size_t n = std::min(rest.size(), opening.text.size());
            if (rest.substr(0, n) != opening.text.substr(0, n)) continue;
            if (n < opening.text.size()) {
              waiting = true;
              continue;
            }
            // A DOCTYPE belongs before the root.
            if (opening.kind == Markup::Doctype && root_ != Root::Unknown) {
              stop(tokenStart_, out);
              return;
            }
            markup_ = opening.kind;
            pos_ = tokenStart_ + opening.text.size();
            quote_ = 0;
            inSubset_ = inSubsetComment_ = false;
            break;
          }
          if (markup_ != Markup::Open) break;
          if (waiting) {
            pos_ = end;
            break;
          }
          stop(tokenStart_, out);
        }
        break;
      }
      case Markup::Comment:
      case Markup::CData:
      case Markup::Pi: {
        const std::string_view close = markup_ == Markup::Comment ? "-->"
                                       : markup_ == Markup::CData ? "]]>"
                                                                  : "?>";
        const uint64_t opened = tokenStart_ + (markup_ == Markup::Comment ? 4
                                               : markup_ == Markup::CData ? 9
                                                                          : 2);
        // The end may have begun in the bytes already looked at.
        const uint64_t from = std::max(opened, pos_ >= close.size() - 1
                                                   ? pos_ - (close.size() - 1)
                                                   : uint64_t{0});
        const size_t found =
            window.find(close, static_cast<size_t>(from - base));
        if (found == std::string_view::npos) {
          pos_ = end;
          break;
        }
        finish(base + found + close.size());
        break;
      }
      case Markup::StartTag: {
        // Outside values only quotes and the '>' matter: between them a
        // tag holds names, '=' and white space, a few bytes each, sixteen
        // bytes a step; then the value's closing quote. On the way it checks
        // that each quote opens a value after an '=' (white space aside) and
        // that white space, '/' or '>' follows each value: the XML reader steps
        // over some other uses of quotes its own way, and may end the tag
        // elsewhere (startTag stops the scan at such a tag). The closing quote
        // at or after `from`, or `end`.
        auto closing = [&](uint64_t from, char quote) {
          return find(from, quote);
        };
        uint64_t i = pos_;
        bool malformed = tagMalformed_;
        // Ends the value whose closing quote is at `close`: false when the
        // window ends right after it, so the next byte is checked later.
        auto closeValue = [&](uint64_t close) {
          i = close + 1;
          if (i == end) {
            valueClosed_ = true;
            return false;
          }
          if (!followsValue(at(i))) malformed = true;
          return true;
        };
        bool more = true;
        if (valueClosed_) {
          valueClosed_ = false;
          if (!followsValue(at(i))) malformed = true;
        } else if (quote_ != 0) {
          const uint64_t close = closing(i, quote_);
          if (close == end) {
            i = end;
            more = false;
          } else {
            quote_ = 0;
            more = closeValue(close);
          }
        }
        while (more && i < end) {
          const size_t stop = platform::xml::findAnyOf3(
              window, static_cast<size_t>(i - base), '"', '\'', '>');
          if (stop == std::string_view::npos) {
            i = end;
            break;
          }
          i = base + stop;
          const char c = at(i);
          if (c == '>') break;
          uint64_t before = i;
          while (before > tokenStart_ && isXmlSpace(at(before - 1))) --before;
          if (at(before - 1) != '=') malformed = true;
          const uint64_t close = closing(i + 1, c);
          if (close == end) {
            quote_ = c;
            i = end;
            break;
          }
          // `i` is at the byte after the value, which may be the '>'.
          if (!closeValue(close)) break;
        }
        tagMalformed_ = malformed;
        if (!more || i >= end) {
          pos_ = end;
          break;
        }
        finish(i + 1);
        break;
      }
      case Markup::EndTag: {
        // An end tag holds a name and white space only (endTag stops at
        // anything else), so its first '>' ends it.
        const uint64_t gt = find(pos_, '>');
        if (gt == end) {
          pos_ = end;
          break;
        }
        finish(gt + 1);
        break;
      }
      case Markup::Doctype: {
        uint64_t i = pos_;
        bool done = false;
        for (; i < end && !done; ++i) {
          const char c = at(i);
          if (quote_ != 0) {
            if (c == quote_) quote_ = 0;
          } else if (inSubsetComment_) {
            if (c == '>' && i >= subsetCommentBody_ + 2 && at(i - 1) == '-' &&
                at(i - 2) == '-') {
              inSubsetComment_ = false;
            }
          } else if (inSubset_) {
            if (c == '"' || c == '\'') {
              quote_ = c;
            } else if (c == ']') {
              inSubset_ = false;
            } else if (c == '-' && i >= tokenStart_ + 3 && at(i - 1) == '-' &&
                       at(i - 2) == '!' && at(i - 3) == '<') {
              inSubsetComment_ = true;
              subsetCommentBody_ = i + 1;
            }
          } else if (c == '"' || c == '\'') {
            quote_ = c;
          } else if (c == '[') {
            inSubset_ = true;
          } else if (c == '>') {
            done = true;
          } else if (c == '<') {
            // Markup inside a DOCTYPE, outside its internal subset: the
            // reader ends such a DOCTYPE its own way (or fails on it), so
            // the document is read at the end.
            stop(tokenStart_, out);
            break;
          }
        }
        if (stopped_) break;
        if (!done) {
          pos_ = end;
          break;
        }
        finish(i);
        break;
      }
    }
  }
  if (markup_ == Markup::Text && !stopped_) tokenStart_ = pos_;
}

}  // namespace feed::parser
