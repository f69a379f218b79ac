// A whole feed document cut into parts that can be read at the same time on
// different threads: the runs of its top-level entries, each read in the
// context of the elements around it (what comes before the root as
// written, the root's and the container's start tags: namespaces,
// xml:base, xml:lang), and the rest of the document, read first for the
// feed's own fields. The parts together give exactly what parseFeedText
// gives for the whole document; where that cannot be known ahead, a part
// says so and the caller reads the whole document instead.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

#include "feed/model/entry_sink.h"
#include "feed/model/feed.h"
#include "feed/parser/driver.h"

namespace feed::parser {

// How a document is cut.
struct PartSizes {
  // A part holds entries of at least this many bytes of text (the last may
  // hold fewer), and never fewer bytes than the context it is read in, so
  // that the total work stays linear in the document.
  size_t partBytes = 256 * 1024;
  // The first part may be smaller, so that the thread that builds the
  // results from the parts in order has the first one early.
  size_t firstPartBytes = 64 * 1024;
  // At most this many parts.
  size_t maxParts = 256;
};

// A document cut into parts. Thread-safe: once made, any number of threads
// may call readPart (for distinct or equal parts) at once; the text given
// to cut must outlive it.
class DocumentParts {
 public:
  // Cuts `text`, the UTF-8 text parseFeedText would read with `source` and
  // `options` (options.warnings is not used), and reads the document
  // without its entries for the feed's own fields. Nothing when it cannot
  // be cut into two or more parts: a document that is no XML feed with
  // entries the scanner can tell apart (or no JSON Feed read strictly),
  // smaller than two parts, or whose rest does not read as it does in the
  // whole document (an error, or, when recovering, a repair). Linear in
  // the text.
  static std::optional<DocumentParts> cut(
      std::string_view text, std::optional<std::string_view> source,
      const ParseOptions& options, const PartSizes& sizes = {});

  DocumentParts(DocumentParts&&) noexcept;
  DocumentParts& operator=(DocumentParts&&) noexcept;
  ~DocumentParts();

  // The number of parts, at least 2.
  size_t size() const;

  // The feed's own fields, as parseFeedText with a sink returns them (no
  // entries).
  const model::Feed& feed() const;

  // Reads the entries of part `index` (below size()) into `sink`, in
  // document order, each as parseFeedText's sink would take it but with
  // its `updated` already given (the finished feed's, when the entries
  // take it). False when the part does not read as it does in the whole
  // document (an error, a repair when recovering, text past the budget
  // of the whole document): the caller drops what every part gave and
  // parses the whole text with parseFeedText, which gives the failure or
  // the repairs. A cancel flag set by another thread stops the read (false).
  bool readPart(size_t index, model::EntrySink& sink,
                const platform::CancelFlag* cancel = nullptr) const;

 private:
  struct State;
  explicit DocumentParts(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace feed::parser
