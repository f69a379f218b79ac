// A whole feed document cut into parts read on different threads.
//
// One scan finds the top-level entries (EntryBoundaries for XML,
// JsonBoundaries for a JSON Feed's items). Consecutive entries make a
// part, read as a small document: the context (what comes before the root
// as written, the root's and the container's start tags) plus the entries
// as written plus the end tags, so that each entry reads exactly as it does
// in the whole document. The rest of the document, everything but the
// entries and the white space between them, is read once while cutting: it
// gives the feed's own fields and the finished feed's date, which RSS
// entries take wherever the channel writes it.
//
// What a part cannot know alone is checked at its end: its read meets no
// XML error (which a reader may step over, reading what follows otherwise
// than the whole document does); a recovering read repairs nothing in it
// beyond what its context repairs; and the text that every part's read
// built beyond its input, added up, stays within the budget the whole
// document's read has (xml::ElementSource::open), since the whole would
// fail past it. The rest's share and each part's own (its charge less
// its context's) are counted high rather than low, so the parts may refuse
// a document whose whole read stays just within it, never the other way
// round.
#include "feed/parser/document_parts.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "feed/parser/entry_boundaries.h"
#include "feed/parser/entry_runs.h"
#include "feed/parser/json_boundaries.h"
#include "feed/xml/element_source.h"

namespace feed::parser {
namespace {

// Format detection looks at this many leading bytes, as the driver does.
constexpr size_t kSniffWindowBytes = 8192;

// The first '{' or '<' of the first bytes tells JSON from XML, as the
// driver tells them; 0 when there is neither.
char sniff(std::string_view text) {
  const std::string_view window = text.substr(0, kSniffWindowBytes);
  const size_t first = window.find_first_of("{<");
  return first == std::string_view::npos ? '\0' : window[first];
}

// An entry or a run of entries, [from, to) of the document.
struct Span {
  uint64_t from;
  uint64_t to;
};

// The text [from, to) of `text`. The offsets are into text held in memory,
// so they fit size_t where it is narrower than the offsets (wasm32).
std::string_view between(std::string_view text, uint64_t from, uint64_t to) {
  return text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
}

// The budget of text beyond the input that a read of `bytes` of input has.
uint64_t textBudget(uint64_t bytes) {
  return xml::ElementSource::kTextBudgetPerInputByte * bytes +
         xml::ElementSource::kTextBudgetBytes;
}

// Consecutive entries grouped into runs: the first of at least
// `firstBytes`, the others of at least `bytes`, a last one shorter than
// `minBytes` joined to the one before, and at most `maxParts` of them.
std::vector<Span> groupRuns(const std::vector<Span>& entries, uint64_t minBytes,
                            const PartSizes& sizes) {
  std::vector<Span> runs;
  if (entries.size() < 2 || sizes.maxParts < 2) return runs;
  const uint64_t total = entries.back().to - entries.front().from;
  // Runs after the first at least this long make at most maxParts - 1 of
  // them, the short last one aside.
  const uint64_t spread = (total + sizes.maxParts - 2) / (sizes.maxParts - 1);
  const uint64_t bytes =
      std::max<uint64_t>({sizes.partBytes, minBytes, spread});
  const uint64_t firstBytes =
      std::max<uint64_t>(sizes.firstPartBytes, minBytes);
  uint64_t from = entries.front().from;
  for (size_t i = 0; i < entries.size(); ++i) {
    const uint64_t wanted = runs.empty() ? firstBytes : bytes;
    const bool last = i + 1 == entries.size();
    if (entries[i].to - from >= wanted || last) {
      runs.push_back({from, entries[i].to});
      if (!last) from = entries[i + 1].from;
    }
  }
  if (runs.size() >= 2 && runs.back().to - runs.back().from < minBytes) {
    runs[runs.size() - 2].to = runs.back().to;
    runs.pop_back();
  }
  while (runs.size() > sizes.maxParts) {
    runs[runs.size() - 2].to = runs.back().to;
    runs.pop_back();
  }
  return runs;
}

}  // namespace

struct DocumentParts::State {
  std::string_view text;
  std::optional<std::string> source;
  // How each part is read: as the caller asked, warnings aside.
  ParseOptions options;
  // A run reads as `before` + the run as written + `after`.
  std::string before;
  std::string after;
  std::vector<Span> runs;
  model::Feed feed{model::FeedType::RSS2};
  bool dated = false;
  // Recovering: the repairs a run's read makes in its context alone.
  std::vector<detail::NotedRepair> contextRepairs;
  // The text a run's read charges for its context, at most.
  uint64_t contextCharged = 0;
  // What the whole document's budget leaves for the entries once the rest
  // of the document has taken its share.
  uint64_t budgetForEntries = 0;
  // The parts whose charges are in `charged`, each counted once however
  // often it is read.
  std::unique_ptr<std::atomic<bool>[]> counted;
  mutable std::atomic<uint64_t> charged{0};

  std::optional<std::string_view> sourceView() const {
    if (source) return *source;
    return std::nullopt;
  }
  // Reads `doc`, noting a recovering read's repairs in `noted`.
  platform::Result<model::Feed, FeedError> read(
      std::string_view doc, model::EntrySink& sink,
      const platform::CancelFlag* cancel,
      std::vector<detail::NotedRepair>& noted,
      detail::ReadReport& report) const {
    return detail::parseFeedTextReported(
        doc, sourceView(), &sink, cancel, options,
        options.recover ? &noted : nullptr, report);
  }
  // Finds the entries of an XML feed and the context they are read in;
  // false when the document cannot be cut.
  bool findXmlEntries(std::vector<Span>& entries);
  bool findJsonItems(std::vector<Span>& entries);
  // Reads the document without `entries` for the feed's own fields.
  bool readRest(const std::vector<Span>& entries);
};

bool DocumentParts::State::findXmlEntries(std::vector<Span>& entries) {
  EntryBoundaries scanner(options.recover);
  std::vector<Boundary> found;
  scanner.scan(text, 0, found);
  std::string rootName;
  // Every EntryEnd follows its EntryStart.
  uint64_t entryStart = 0;
  for (const Boundary& boundary : found) {
    switch (boundary.kind) {
      case Boundary::RootTag:
        before.assign(between(text, 0, boundary.end));
        rootName = boundary.name;
        after = "</" + rootName + ">";
        break;
      case Boundary::ContainerTag:
        before.append(between(text, boundary.begin, boundary.end));
        after = "</" + boundary.name + "></" + rootName + ">";
        break;
      case Boundary::EntryStart:
        entryStart = boundary.begin;
        break;
      case Boundary::EntryEnd:
        entries.push_back({entryStart, boundary.end});
        break;
      case Boundary::Stop:
        // The entries before it are told apart as the readers tell them;
        // the rest of the document is read with its other content (and,
        // when it holds entries, not cut at all).
        return true;
    }
  }
  return true;
}

bool DocumentParts::State::findJsonItems(std::vector<Span>& entries) {
  JsonBoundaries scanner;
  std::vector<JsonBoundary> found;
  scanner.scan(text, 0, found);
  bool ended = false;
  for (const JsonBoundary& boundary : found) {
    switch (boundary.kind) {
      case JsonBoundary::Item:
        entries.push_back({boundary.begin, boundary.end});
        break;
      case JsonBoundary::NextItem:
        break;
      case JsonBoundary::ItemsEnd:
        ended = true;
        break;
      case JsonBoundary::Stop:
        return false;
    }
  }
  before.assign(detail::kJsonItemsHead);
  after.assign(detail::kJsonItemsTail);
  return ended;
}

bool DocumentParts::State::readRest(const std::vector<Span>& entries) {
  const bool json = sniff(text) == '{';
  std::string rest(between(text, 0, entries.front().from));
  // The items of a JSON Feed are contiguous, with the commas between them:
  // the rest keeps an empty "items" array. Between XML entries, content
  // that is no white space is kept.
  auto keep = [&](uint64_t from, uint64_t to) {
    const std::string_view piece = between(text, from, to);
    if (piece.empty()) return;
    if (!rest.empty() && piece.front() != '<') rest.append(detail::kKeptApart);
    rest.append(piece);
  };
  if (!json) {
    for (size_t i = 1; i < entries.size(); ++i) {
      const std::string_view gap =
          between(text, entries[i - 1].to, entries[i].from);
      if (!detail::isXmlSpaceOnly(gap)) {
        keep(entries[i - 1].to, entries[i].from);
      }
    }
    keep(entries.back().to, text.size());
  } else {
    rest.append(between(text, entries.back().to, text.size()));
  }
  detail::HoldingSink none;
  std::vector<detail::NotedRepair> noted;
  detail::ReadReport report;
  auto read = this->read(rest, none, nullptr, noted, report);
  // Entries the scanner did not cut out would come after those of the
  // parts, in no part. After an XML error a reader stepped over, the
  // elements that follow may read otherwise in the whole document (a
  // field's error inside its child elements ends its parent there).
  if (!read || !none.entries.empty() || !noted.empty() || report.sawXmlError) {
    return false;
  }
  feed = std::move(read).value();
  dated = model::entriesTakeFeedUpdated(feed.feedType);
  const uint64_t whole = textBudget(text.size());
  if (report.textCharged > whole) return false;
  budgetForEntries = whole - report.textCharged;
  if (json) return true;
  // The context alone charges no more than it does in a run, where the
  // element after each of its start tags is an entry or an end tag too:
  // taken off each run's charge, what is left is at least what the run's
  // entries charge in the whole document.
  const std::string alone = before + after;
  auto context = this->read(alone, none, nullptr, contextRepairs, report);
  contextCharged = report.textCharged;
  return context || !options.recover;
}

DocumentParts::DocumentParts(std::unique_ptr<State> state)
    : state_(std::move(state)) {}
DocumentParts::DocumentParts(DocumentParts&&) noexcept = default;
DocumentParts& DocumentParts::operator=(DocumentParts&&) noexcept = default;
DocumentParts::~DocumentParts() = default;

std::optional<DocumentParts> DocumentParts::cut(
    std::string_view text, std::optional<std::string_view> source,
    const ParseOptions& options, const PartSizes& sizes) {
  auto state = std::make_unique<State>();
  State& s = *state;
  s.text = text;
  if (source) s.source.emplace(*source);
  s.options = options;
  s.options.warnings = nullptr;
  std::vector<Span> entries;
  const char sniffed = sniff(text);
  if (sniffed == '<') {
    if (!s.findXmlEntries(entries)) return std::nullopt;
  } else if (sniffed == '{' && !options.recover) {
    if (!s.findJsonItems(entries)) return std::nullopt;
  } else {
    return std::nullopt;
  }
  s.runs = groupRuns(entries, s.before.size(), sizes);
  if (s.runs.size() < 2 || !s.readRest(entries)) return std::nullopt;
  s.counted = std::make_unique<std::atomic<bool>[]>(s.runs.size());
  return DocumentParts(std::move(state));
}

size_t DocumentParts::size() const { return state_->runs.size(); }

const model::Feed& DocumentParts::feed() const { return state_->feed; }

bool DocumentParts::readPart(size_t index, model::EntrySink& sink,
                             const platform::CancelFlag* cancel) const {
  const State& s = *state_;
  const Span run = s.runs[index];
  std::string doc;
  // The run with what goes around it, in one allocation.
  const std::string_view entriesText = between(s.text, run.from, run.to);
  doc.reserve(s.before.size() + entriesText.size() + s.after.size());
  doc.append(s.before);
  doc.append(entriesText);
  doc.append(s.after);
  detail::DatingSink dating(sink, s.dated, s.feed.updated);
  std::vector<detail::NotedRepair> noted;
  detail::ReadReport report;
  auto read = s.read(doc, dating, cancel, noted, report);
  if (!read || report.sawXmlError) return false;
  // The repairs of the context are the rest's, which has none; any other
  // is the run's own.
  for (const detail::NotedRepair& repair : noted) {
    uint64_t count = repair.count;
    for (const detail::NotedRepair& own : s.contextRepairs) {
      if (own.message.data() == repair.message.data()) {
        count -= std::min(count, own.count);
      }
    }
    if (count > 0) return false;
  }
  const uint64_t own =
      report.textCharged - std::min(report.textCharged, s.contextCharged);
  if (!s.counted[index].exchange(true)) s.charged.fetch_add(own);
  return s.charged.load() <= s.budgetForEntries;
}

}  // namespace feed::parser
