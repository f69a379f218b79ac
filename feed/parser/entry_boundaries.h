// Finding the entries of an XML feed in text that arrives in pieces: where
// each item or entry that the format readers read as one starts and ends,
// and the start tags of the elements around them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace feed::parser {

// One place the scanner found, at offsets of the whole text.
struct Boundary {
  enum Kind : uint8_t {
    // The root element's start tag, [begin, end).
    RootTag,
    // The start tag of the element the entries are children of when it is
    // not the root (the first channel of RSS 2.0), [begin, end).
    ContainerTag,
    // An entry's start tag begins at `begin`.
    EntryStart,
    // An entry's end tag (or its empty-element tag) ends at `end`.
    EntryEnd,
    // From `begin` on the scanner cannot tell entries apart the way the
    // readers would (markup that strict XML rejects, a namespace it cannot
    // read): nothing after it is cut.
    Stop,
  };
  Kind kind;
  uint64_t begin = 0;
  uint64_t end = 0;
  // RootTag, ContainerTag: the element's qualified name.
  std::string name;
};

// A resumable scanner over the UTF-8 text of an XML feed. It knows enough
// XML to step over markup (start, end and empty-element tags with quoted
// attribute values, comments, CDATA sections, processing instructions, a
// DOCTYPE with an internal subset) and tracks the open elements with the
// namespace declarations of the root, the container and the entry, so that
// it takes as an entry exactly what the readers take:
//   - in RSS 2.0 and 0.9x (root `rss`, any namespace): an `item` child, in
//     no namespace, RSS 1.0's or RSS 2.0's old ones, of the root's first
//     `channel` child;
//   - in Atom (root `feed`): an `entry` child in Atom's namespace or none,
//     or in Atom 0.3's when the root is in it;
//   - in RSS 1.0 (root `RDF`): an `item` child in RSS 1.0's namespace or
//     none.
// Each byte is looked at a bounded number of times however the text is cut
// into pieces, so the scan is linear in the text.
class EntryBoundaries {
 public:
  // `recovering`: the text is read by a recovering parse, whose structure
  // rules the scanner does not follow: it stops at anything strict XML
  // rejects that it would otherwise step over (attributes without quotes
  // inside entries).
  explicit EntryBoundaries(bool recovering = false) : recovering_(recovering) {}

  // Scans on through `window`, the text from the offset `base` on; the
  // window must hold the text from holdFrom() to its end. Appends what it
  // finds to `out`, and stops where the window ends inside markup.
  void scan(std::string_view window, uint64_t base, std::vector<Boundary>& out);

  // The offset of the first byte the next scan still needs.
  uint64_t holdFrom() const { return tokenStart_; }

 private:
  enum class Root : uint8_t { Unknown, None, Rss, Atom, Atom03, Rdf };
  enum class Markup : uint8_t {
    Text,
    Open,  // a '<' whose kind is not known yet
    StartTag,
    EndTag,
    Comment,
    CData,
    Pi,
    Doctype,
  };
  struct Open {
    std::string name;
    // The namespace declarations of its start tag: prefix ("" for the
    // default) and URI.
    std::vector<std::pair<std::string, std::string>> namespaces;
  };

  // What the namespace of a name with `prefix` is, for telling entries.
  enum class Ns : uint8_t { None, Atom, Atom03, Rss10, Rss20, Other, Unknown };

  // Handle the complete tag `tag`, [begin, end) of the text.
  void endTag(std::string_view tag, uint64_t begin, uint64_t end,
              std::vector<Boundary>& out);
  void startTag(std::string_view tag, uint64_t begin, uint64_t end,
                std::vector<Boundary>& out);
  // Whether an element named `local` at `depth` is an entry when its
  // namespace is right.
  bool isEntryName(std::string_view local, uint64_t depth) const;
  Ns namespaceOf(std::string_view prefix) const;
  void stop(uint64_t at, std::vector<Boundary>& out);

  bool recovering_;
  Markup markup_ = Markup::Text;
  uint64_t tokenStart_ = 0;
  uint64_t pos_ = 0;
  char quote_ = 0;
  // In the start tag being scanned: whether the window ended right after a
  // value, and whether its quotes are used otherwise than in name="value"
  // attributes.
  bool valueClosed_ = false;
  bool tagMalformed_ = false;
  bool inSubset_ = false;
  bool inSubsetComment_ = false;
  uint64_t subsetCommentBody_ = 0;
  // Nothing more to find: a Stop was reported, the root has ended, or it is
  // no feed root whose entries can be told apart.
  bool stopped_ = false;
  Root root_ = Root::Unknown;
  bool channelSeen_ = false;
  bool inChannel_ = false;
  // The elements open at depths 1 to 3 (root, container, entry; in Atom
  // and RSS 1.0 the root and the entry); deeper ones have only their
  // names, in `names_` from each of `nameStarts_`.
  std::vector<Open> open_;
  std::string names_;
  std::vector<size_t> nameStarts_;
  uint64_t depth_ = 0;
  // The depth of the entry being read, 0 outside entries.
  uint64_t entryDepth_ = 0;
};

}  // namespace feed::parser
