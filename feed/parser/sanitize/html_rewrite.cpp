// The HTML field rewriter: tokens from platform::html, an allowlist, a
// stack of open elements kept so that the output nests as an HTML parser
// would build it, and URL filtering with the WHATWG URL parser.
#include "feed/parser/sanitize/html_rewrite.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/html/tokenizer.h"

namespace feed::parser::sanitize {
namespace {

using platform::html::ContentState;
using platform::html::Token;
using platform::html::TokenKind;
using platform::url::Url;

// What the tree builder (WHATWG HTML 13.2.6.4.7, "in body", and the table
// insertion modes) does with an element, reduced to what the kept elements
// need.
enum ElementFlag : uint16_t {
  kVoid = 1 << 0,
  // A start tag that closes an open `p` in button scope.
  kClosesP = 1 << 1,
  // The "special" category, which stops the search for an open `li`.
  kSpecial = 1 << 2,
  kHeading = 1 << 3,
  // Placed only inside a table: caption, colgroup, col, the row groups,
  // rows and cells.
  kTablePart = 1 << 4,
  // A node whose children may only be table parts: anything else there is
  // foster-parented out of the table by a browser, so it is dropped.
  kTableContext = 1 << 5,
  // Ends the button scope (caption, table, td, th) and, for cells and
  // captions, the search for an open `a`.
  kScope = 1 << 6,
  // A marker in the list of active formatting elements (cells and
  // captions): an open `a` outside it does not close on a new `a`.
  kMarker = 1 << 7,
};

struct ElementRule {
  std::string_view name;
  uint16_t flags;
};

constexpr uint16_t kBlock = kClosesP | kSpecial;
constexpr uint16_t kRowGroup = kTablePart | kTableContext | kSpecial;

// The elements kept, sorted by name: the Universal Feed Parser's acceptable
// elements without SVG, MathML, forms, media and image maps. Every other
// element is dropped, its text kept.
constexpr ElementRule kAllowedElements[] = {
    {"a", 0},
    {"abbr", 0},
    {"acronym", 0},
    {"address", kBlock},
    {"article", kBlock},
    {"aside", kBlock},
    {"b", 0},
    {"bdi", 0},
    {"bdo", 0},
    {"big", 0},
    {"blockquote", kBlock},
    {"br", kVoid | kSpecial},
    {"caption", kTablePart | kScope | kMarker | kSpecial},
    {"center", kBlock},
    {"cite", 0},
    {"code", 0},
    {"col", kVoid | kTablePart | kSpecial},
    {"colgroup", kTablePart | kTableContext | kSpecial},
    {"dd", kBlock},
    {"del", 0},
    {"details", kBlock},
    {"dfn", 0},
    {"dir", kBlock},
    {"div", kBlock},
    {"dl", kBlock},
    {"dt", kBlock},
    {"em", 0},
    {"figcaption", kBlock},
    {"figure", kBlock},
    {"font", 0},
    {"footer", kBlock},
    {"h1", kBlock | kHeading},
    {"h2", kBlock | kHeading},
    {"h3", kBlock | kHeading},
    {"h4", kBlock | kHeading},
    {"h5", kBlock | kHeading},
    {"h6", kBlock | kHeading},
    {"header", kBlock},
    {"hgroup", kBlock},
    {"hr", kVoid | kBlock},
    {"i", 0},
    {"img", kVoid | kSpecial},
    {"ins", 0},
    {"kbd", 0},
    {"li", kBlock},
    {"main", kBlock},
    {"mark", 0},
    {"nav", kBlock},
    {"ol", kBlock},
    {"p", kBlock},
    {"pre", kBlock},
    {"q", 0},
    {"s", 0},
    {"samp", 0},
    {"section", kBlock},
    {"small", 0},
    {"span", 0},
    {"strike", 0},
    {"strong", 0},
    {"sub", 0},
    {"summary", kBlock},
    {"sup", 0},
    {"table", kBlock | kScope | kTableContext},
    {"tbody", kRowGroup},
    {"td", kTablePart | kScope | kMarker | kSpecial},
    {"tfoot", kRowGroup},
    {"th", kTablePart | kScope | kMarker | kSpecial},
    {"thead", kRowGroup},
    {"time", 0},
    {"tr", kRowGroup},
    {"tt", 0},
    {"u", 0},
    {"ul", kBlock},
    {"var", 0},
    {"wbr", kVoid | kSpecial},
};

// Dropped with everything inside them: what they hold is code, a nested
// document or a template, never text meant to be read.
constexpr std::string_view kDroppedWithContent[] = {
    "applet",   "embed",    "frame",  "frameset", "iframe", "noembed",
    "noframes", "noscript", "object", "script",   "style",  "template",
};

// The attributes kept, sorted: presentational and descriptive ones. `id`
// and `name` are left out (a feed must not clobber the page's names),
// `target` too (a new window would get a handle on the reader's).
constexpr std::string_view kAllowedAttributes[] = {
    "abbr",     "align",    "alt",         "axis",        "background",
    "bgcolor",  "border",   "cellpadding", "cellspacing", "char",
    "charoff",  "cite",     "class",       "clear",       "color",
    "cols",     "colspan",  "compact",     "coords",      "datetime",
    "dir",      "face",     "headers",     "height",      "href",
    "hreflang", "hspace",   "lang",        "longdesc",    "noshade",
    "nowrap",   "open",     "rel",         "rev",         "reversed",
    "rows",     "rowspan",  "rules",       "scope",       "size",
    "span",     "src",      "srcset",      "start",       "summary",
    "title",    "type",     "valign",      "value",       "vspace",
    "width",    "xml:lang",
};

// Attributes whose value is a URL (srcset: a list of them).
constexpr std::string_view kUrlAttributes[] = {
    "action", "background", "cite", "href", "longdesc", "poster", "src",
};

constexpr size_t kMaxDepth = 128;  // browsers stop nesting at 512

const ElementRule* findElement(std::string_view name) {
  const ElementRule* end = std::end(kAllowedElements);
  const ElementRule* it =
      std::lower_bound(std::begin(kAllowedElements), end, name,
                       [](const ElementRule& rule, std::string_view n) {
                         return rule.name < n;
                       });
  return it != end && it->name == name ? it : nullptr;
}

template <size_t N>
const std::string_view* findName(const std::string_view (&names)[N],
                                 std::string_view name) {
  for (const std::string_view& n : names) {
    if (n == name) return &n;
  }
  return nullptr;
}

bool isAllowedAttribute(std::string_view name) {
  return std::binary_search(std::begin(kAllowedAttributes),
                            std::end(kAllowedAttributes), name);
}

bool isVoidName(std::string_view name) {
  constexpr std::string_view kVoids[] = {
      "area",  "base",   "br",   "col",  "embed", "frame",  "hr",    "img",
      "input", "keygen", "link", "meta", "param", "source", "track", "wbr"};
  return findName(kVoids, name) != nullptr;
}

bool isHtmlSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// The bytes that escaping looks at; everything else is copied in runs.
struct EscapeTable {
  bool stop[256];
};
constexpr EscapeTable makeEscapeTable(bool attribute) {
  EscapeTable table{};
  for (char c : std::string_view("&<>\0\r\xC2", 6)) {
    table.stop[static_cast<unsigned char>(c)] = true;
  }
  if (attribute) table.stop[static_cast<unsigned char>('"')] = true;
  return table;
}
constexpr EscapeTable kTextEscapes = makeEscapeTable(false);
constexpr EscapeTable kAttributeEscapes = makeEscapeTable(true);

void appendEscaped(std::string& out, std::string_view text, bool attribute) {
  const EscapeTable& table = attribute ? kAttributeEscapes : kTextEscapes;
  size_t i = 0;
  while (i < text.size()) {
    size_t start = i;
    while (i < text.size() &&
           !table.stop[static_cast<unsigned char>(text[i])]) {
      ++i;
    }
    out.append(text.substr(start, i - start));
    if (i == text.size()) break;
    switch (text[i]) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\r':
        // Only a character reference can put a CR here; written raw, a
        // parser would read it back as LF.
        out += "&#13;";
        break;
      case '\0':
        // A browser drops NUL from text, so it is not written at all.
        break;
      default:
        // 0xC2: U+00A0 is written as a browser serialises it.
        if (i + 1 < text.size() && text[i + 1] == '\xA0') {
          out += "&nbsp;";
          ++i;
        } else {
          out += text[i];
        }
        break;
    }
    ++i;
  }
}

// The scheme a URL parser finds at the start of `value` (lower case), or
// nothing for a relative reference: leading and trailing C0 controls and
// spaces are ignored and ASCII tab and newline removed anywhere, as the
// WHATWG URL parser does, so "java\tscript:" has the scheme "javascript".
std::optional<std::string> schemeOf(std::string_view value) {
  size_t start = 0;
  while (start < value.size() &&
         static_cast<unsigned char>(value[start]) <= 0x20) {
    ++start;
  }
  std::string scheme;
  for (size_t i = start; i < value.size(); ++i) {
    char c = value[i];
    if (c == '\t' || c == '\n' || c == '\r') continue;
    bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (scheme.empty()) {
      if (!alpha) return std::nullopt;
    } else if (c == ':') {
      return scheme;
    } else if (!alpha && !(c >= '0' && c <= '9') && c != '+' && c != '-' &&
               c != '.') {
      return std::nullopt;
    }
    scheme += static_cast<char>(alpha ? (c | 0x20) : c);
  }
  return std::nullopt;
}

// Whether every descriptor of a srcset candidate is a width, density or
// height ("100w", "1.5x", "50h"): only those are kept, so that the
// written list reads back the same.
bool plainDescriptors(std::string_view descriptors) {
  bool digits = false;
  for (size_t i = 0; i <= descriptors.size(); ++i) {
    char c = i < descriptors.size() ? descriptors[i] : ' ';
    if ((c >= '0' && c <= '9') || c == '.') {
      digits = true;
    } else if (c == 'w' || c == 'x' || c == 'h') {
      if (!digits) return false;
      digits = false;
      if (i + 1 < descriptors.size() && !isHtmlSpace(descriptors[i + 1])) {
        return false;
      }
    } else if (isHtmlSpace(c)) {
      if (digits) return false;
    } else {
      return false;
    }
  }
  return true;
}

bool isSafeScheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "mailto";
}

class Rewriter {
 public:
  Rewriter(std::string_view html, const Url* base, HtmlRewrite how,
           size_t maxBytes)
      : tokenizer_(html), fieldBase_(base), how_(how), maxBytes_(maxBytes) {
    out_.reserve(html.size());
  }

  std::optional<std::string> run() {
    for (;;) {
      if (out_.size() > maxBytes_) return std::nullopt;
      Token token = tokenizer_.next();
      const bool afterPre = afterPreStart_;
      afterPreStart_ = false;
      switch (token.kind) {
        case TokenKind::EndOfFile:
          if (how_.sanitize) closeTo(0);
          if (out_.size() > maxBytes_) return std::nullopt;
          return std::move(out_);
        case TokenKind::Character:
          text(token.data, afterPre);
          break;
        case TokenKind::StartTag:
          startTag(token);
          break;
        case TokenKind::EndTag:
          endTag(token.data);
          break;
        case TokenKind::Comment:
          if (!how_.sanitize) comment(token.data);
          break;
        case TokenKind::Doctype:
          break;
      }
    }
  }

 private:
  struct Open {
    std::string_view name;  // the allowlist's copy, or the names_ buffer's
    uint16_t flags;
    bool pushedBase;
    uint32_t sameNameInside;  // resolving only: same-name elements inside
  };

  const Url* base() const {
    return bases_.empty() ? fieldBase_ : &bases_.back();
  }

  // A URL attribute's value as kept, or nothing when it goes.
  std::optional<std::string> filterUrl(std::string_view value) const {
    std::optional<std::string> scheme = schemeOf(value);
    if (scheme && how_.sanitize && !isSafeScheme(*scheme)) return std::nullopt;
    if (!how_.resolveUrls) return std::string(value);
    if (scheme) {
      auto parsed = platform::url::parse(value);
      if (parsed) return std::move(parsed).value().takeHref();
      return std::string(value);
    }
    if (base() == nullptr) return std::string(value);
    auto parsed = platform::url::parse(value, base());
    if (!parsed) {
      if (how_.sanitize) return std::nullopt;
      return std::string(value);
    }
    Url url = std::move(parsed).value();
    if (how_.sanitize && !isSafeScheme(url.scheme())) return std::nullopt;
    return std::move(url).takeHref();
  }

  // srcset (WHATWG HTML 4.8.4.3.3, simplified): candidates split at commas
  // that follow a URL or end a descriptor list; each URL filtered alone.
  std::optional<std::string> filterSrcset(std::string_view value) const {
    std::string kept;
    size_t i = 0;
    while (i < value.size()) {
      while (i < value.size() && (isHtmlSpace(value[i]) || value[i] == ',')) {
        ++i;
      }
      if (i == value.size()) break;
      size_t urlStart = i;
      while (i < value.size() && !isHtmlSpace(value[i])) ++i;
      std::string_view url = value.substr(urlStart, i - urlStart);
      std::string_view descriptors;
      if (url.ends_with(',')) {
        while (url.ends_with(',')) url.remove_suffix(1);
      } else {
        size_t descStart = i;
        int parens = 0;
        while (i < value.size() && (value[i] != ',' || parens > 0)) {
          if (value[i] == '(') ++parens;
          if (value[i] == ')' && parens > 0) --parens;
          ++i;
        }
        descriptors = value.substr(descStart, i - descStart);
        while (!descriptors.empty() && isHtmlSpace(descriptors.front())) {
          descriptors.remove_prefix(1);
        }
        while (!descriptors.empty() && isHtmlSpace(descriptors.back())) {
          descriptors.remove_suffix(1);
        }
      }
      if (url.empty() || !plainDescriptors(descriptors)) continue;
      std::optional<std::string> filtered = filterUrl(url);
      // A URL that a srcset parser would read differently (empty, or
      // ending in a comma once resolved) is left out.
      if (!filtered || filtered->empty() || filtered->back() == ',') continue;
      if (!kept.empty()) kept += ", ";
      kept += *filtered;
      if (!descriptors.empty()) {
        kept += ' ';
        kept += descriptors;
      }
    }
    if (kept.empty() && how_.sanitize) return std::nullopt;
    return kept;
  }

  void writeAttribute(std::string_view name, std::string_view value) {
    out_ += ' ';
    out_ += name;
    out_ += "=\"";
    appendEscaped(out_, value, true);
    out_ += '"';
  }

  // The xml:base of the element resolved against the current base, if
  // it has a usable one.
  std::optional<Url> elementBase(const Token& token) const {
    for (size_t i = 0; i < token.attributeCount; ++i) {
      if (token.attributes[i].name != "xml:base") continue;
      auto parsed = platform::url::parse(token.attributes[i].value, base());
      if (parsed) return std::move(parsed).value();
      return std::nullopt;
    }
    return std::nullopt;
  }

  void writeAttributes(const Token& token) {
    for (size_t i = 0; i < token.attributeCount; ++i) {
      std::string_view name = token.attributes[i].name;
      std::string_view value = token.attributes[i].value;
      if (how_.sanitize && !isAllowedAttribute(name)) continue;
      if (name == "srcset") {
        std::optional<std::string> kept = filterSrcset(value);
        if (kept) writeAttribute(name, *kept);
      } else if (findName(kUrlAttributes, name) != nullptr) {
        std::optional<std::string> kept = filterUrl(value);
        if (kept) writeAttribute(name, *kept);
      } else {
        writeAttribute(name, value);
      }
    }
  }

  void push(std::string_view name, uint16_t flags, std::optional<Url> base) {
    bool pushedBase = base.has_value();
    if (pushedBase) bases_.push_back(std::move(*base));
    stack_.push_back(Open{name, flags, pushedBase, 0});
  }

  // Writes the end tags of the open elements from the top down to index
  // `to`, which is closed too.
  void closeTo(size_t to) {
    while (stack_.size() > to) {
      const Open& open = stack_.back();
      out_ += "</";
      out_ += open.name;
      out_ += '>';
      if (open.pushedBase) bases_.pop_back();
      stack_.pop_back();
    }
  }

  // The innermost open element named `name` above any element with one
  // of the `stopFlags`, as an index.
  std::optional<size_t> findOpen(std::string_view name,
                                 uint16_t stopFlags) const {
    for (size_t i = stack_.size(); i-- > 0;) {
      const Open& open = stack_[i];
      if (open.name == name) return i;
      if ((open.flags & stopFlags) != 0) return std::nullopt;
    }
    return std::nullopt;
  }

  // The list item a new `li` (or `dd`, `dt`) closes (13.2.6.4.7): the
  // innermost open one of the same kind above any special element other
  // than address, div and p.
  std::optional<size_t> findListItem(std::string_view name) const {
    const bool definition = name != "li";
    for (size_t i = stack_.size(); i-- > 0;) {
      const Open& open = stack_[i];
      if (definition ? open.name == "dd" || open.name == "dt"
                     : open.name == "li") {
        return i;
      }
      if ((open.flags & kSpecial) != 0 && open.name != "address" &&
          open.name != "div" && open.name != "p") {
        return std::nullopt;
      }
    }
    return std::nullopt;
  }

  bool inTableContext() const {
    return !stack_.empty() && (stack_.back().flags & kTableContext) != 0;
  }

  // Closes what must close before a table part and writes the row group
  // and row a browser would imply, or returns false when the part has no
  // table to go into (a browser ignores it then).
  bool placeTablePart(std::string_view name) {
    auto canHold = [&](std::string_view parent) {
      if (name == "tr") {
        return parent == "tbody" || parent == "thead" || parent == "tfoot" ||
               parent == "table";
      }
      if (name == "td" || name == "th") {
        return parent == "tr" || parent == "tbody" || parent == "thead" ||
               parent == "tfoot" || parent == "table";
      }
      if (name == "col") return parent == "colgroup" || parent == "table";
      return parent == "table";
    };
    for (size_t i = stack_.size(); i-- > 0;) {
      std::string_view parent = stack_[i].name;
      if (canHold(parent)) {
        if (i + 3 > kMaxDepth) return false;
        closeTo(i + 1);
        bool cell = name == "td" || name == "th";
        if (parent == "table" && (name == "tr" || cell)) implied("tbody");
        if (parent == "table" && name == "col") implied("colgroup");
        if (cell && stack_.back().name != "tr") implied("tr");
        return true;
      }
      if (parent == "table") return false;
    }
    return false;
  }

  void implied(std::string_view name) {
    const ElementRule* rule = findElement(name);
    out_ += '<';
    out_ += rule->name;
    out_ += '>';
    push(rule->name, rule->flags, std::nullopt);
  }

  void startTag(const Token& token) {
    const std::string_view name = token.data;
    if (std::optional<ContentState> state = contentStateAfter(name)) {
      tokenizer_.setState(*state);
      rawText_ = *state != ContentState::Rcdata;
    }
    if (!how_.sanitize) return keepStartTag(token);
    if (!skipping_.empty()) {
      if (name == skipping_ && !isVoidName(name)) ++skipDepth_;
      return;
    }
    if (const std::string_view* dropped = findName(kDroppedWithContent, name)) {
      if (!isVoidName(name)) {
        skipping_ = *dropped;
        skipDepth_ = 1;
      }
      return;
    }
    const ElementRule* rule = findElement(name);
    if (rule == nullptr) return;
    if ((rule->flags & kTablePart) != 0) {
      if (!placeTablePart(rule->name)) return;
    } else {
      if (inTableContext()) return;
      if (name == "li" || name == "dd" || name == "dt") {
        if (std::optional<size_t> open = findListItem(name)) closeTo(*open);
      }
      if ((rule->flags & kClosesP) != 0) {
        if (std::optional<size_t> p = findOpen("p", kScope)) {
          closeTo(*p);
        }
      }
      if ((rule->flags & kHeading) != 0 && !stack_.empty() &&
          (stack_.back().flags & kHeading) != 0) {
        closeTo(stack_.size() - 1);
      }
      if (name == "a") {
        if (std::optional<size_t> a = findOpen("a", kMarker)) {
          closeTo(*a);
        }
      }
    }
    const bool isVoid = (rule->flags & kVoid) != 0;
    if (!isVoid && stack_.size() >= kMaxDepth) return;
    std::optional<Url> elementBaseUrl = elementBase(token);
    // The element's own URL attributes resolve against its xml:base.
    if (elementBaseUrl) bases_.push_back(*elementBaseUrl);
    out_ += '<';
    out_ += rule->name;
    writeAttributes(token);
    if (elementBaseUrl) bases_.pop_back();
    if (isVoid) {
      out_ += "/>";
      return;
    }
    out_ += '>';
    push(rule->name, rule->flags, std::move(elementBaseUrl));
    if (name == "pre") {
      afterPreStart_ = true;
      preContentStart_ = out_.size();
    }
  }

  // Resolving only: the tag as it came, its URL attributes resolved.
  void keepStartTag(const Token& token) {
    std::optional<Url> elementBaseUrl = elementBase(token);
    if (elementBaseUrl) bases_.push_back(*elementBaseUrl);
    out_ += '<';
    out_ += token.data;
    writeAttributes(token);
    out_ += token.selfClosing ? "/>" : ">";
    if (elementBaseUrl) bases_.pop_back();
    if (isVoidName(token.data)) return;
    if (elementBaseUrl) {
      // Only elements that change the base are tracked, by a copy of
      // their name.
      size_t at = names_.size();
      names_ += token.data;
      push(std::string_view(), 0, std::move(elementBaseUrl));
      nameSpans_.push_back({at, token.data.size()});
    } else if (!stack_.empty() &&
               trackedName(stack_.size() - 1) == token.data) {
      ++stack_.back().sameNameInside;
    }
  }

  std::string_view trackedName(size_t index) const {
    auto [at, length] = nameSpans_[index];
    return std::string_view(names_).substr(at, length);
  }

  void endTag(std::string_view name) {
    if (!how_.sanitize) {
      out_ += "</";
      out_ += name;
      out_ += '>';
      rawText_ = false;
      if (!stack_.empty() && trackedName(stack_.size() - 1) == name) {
        if (stack_.back().sameNameInside > 0) {
          --stack_.back().sameNameInside;
        } else {
          bases_.pop_back();
          stack_.pop_back();
          names_.resize(nameSpans_.back().first);
          nameSpans_.pop_back();
        }
      }
      return;
    }
    if (!skipping_.empty()) {
      if (name == skipping_ && --skipDepth_ == 0) skipping_ = {};
      return;
    }
    if (std::optional<size_t> open = findOpen(name, 0)) closeTo(*open);
  }

  void text(std::string_view data, bool afterPre) {
    if (!how_.sanitize) {
      if (rawText_) {
        out_ += data;
      } else {
        appendEscaped(out_, data, false);
      }
      return;
    }
    if (!skipping_.empty()) return;
    if (inTableContext()) {
      // Only white space stays inside a table outside its cells; a browser
      // moves any other text out of the table.
      if (!std::all_of(data.begin(), data.end(), isHtmlSpace)) return;
    }
    // A browser drops the line feed right after <pre>, so the text read
    // here is what follows it; a kept text that starts with a line feed
    // gets one written before it for the browser to drop.
    if (afterPre && data.starts_with('\n')) data.remove_prefix(1);
    if (data.empty()) return;
    // NUL is not written, so the text starts at its first other byte.
    const size_t first = data.find_first_not_of('\0');
    if (first == std::string_view::npos) return;
    if (out_.size() == preContentStart_ && data[first] == '\n') out_ += '\n';
    appendEscaped(out_, data, false);
  }

  void comment(std::string_view data) {
    // A comment is written back only when its text cannot end it early or
    // read differently.
    if (data.starts_with('>') || data.starts_with("->") ||
        data.find("--") != std::string_view::npos || data.ends_with('-') ||
        data.find("<!-") != std::string_view::npos) {
      return;
    }
    out_ += "<!--";
    out_ += data;
    out_ += "-->";
  }

  platform::html::Tokenizer tokenizer_;
  const Url* fieldBase_;
  HtmlRewrite how_;
  size_t maxBytes_;
  std::string out_;
  std::vector<Open> stack_;
  std::vector<Url> bases_;
  // Resolving only: the names of the tracked elements.
  std::string names_;
  std::vector<std::pair<size_t, size_t>> nameSpans_;
  std::string_view skipping_;  // the element dropped with its content
  size_t skipDepth_ = 0;
  bool rawText_ = false;
  bool afterPreStart_ = false;
  // Where the content of the last <pre> written starts.
  size_t preContentStart_ = std::string::npos;
};

}  // namespace

std::optional<ContentState> contentStateAfter(std::string_view name) {
  if (name == "script") return ContentState::ScriptData;
  if (name == "style" || name == "xmp" || name == "iframe" ||
      name == "noembed" || name == "noframes" || name == "noscript") {
    return ContentState::Rawtext;
  }
  if (name == "title" || name == "textarea") return ContentState::Rcdata;
  if (name == "plaintext") return ContentState::Plaintext;
  return std::nullopt;
}

std::optional<std::string> rewriteHtml(std::string_view html, const Url* base,
                                       HtmlRewrite how, size_t maxBytes) {
  return Rewriter(html, base, how, maxBytes).run();
}

}  // namespace feed::parser::sanitize
