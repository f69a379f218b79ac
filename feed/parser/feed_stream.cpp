// Reading a feed document that arrives in pieces.
//
// The pieces are decoded to UTF-8 as they come, and an XML feed's text is
// scanned for its entries (EntryBoundaries). Runs of complete entries are
// parsed as small documents, the context (what comes before the root as
// written, the root's and the container's start tags) plus the entries as
// written plus the end tags, so that each entry reads exactly as it does in
// the whole document. Everything that is no entry is kept, less the white
// space between entries, and parsed at the end for the feed's own fields.
// The head, the document before its first entry, is parsed once as it
// completes: its errors come before any entry, and it gives the entries of
// RSS the channel's date.
//
// A recovering read parses the content between entries only with the kept
// content, so that each repair is counted once, and merges the repairs of
// all the parses. What is not cut into entries is read at the end with the
// kept content: a JSON Feed read when recovering, an entry document, a root
// that is no feed, and everything from markup the scanner stops at (see
// EntryBoundaries). The results are the same; only memory is not bounded
// then.
//
// A strict read of a JSON Feed is cut the same way (JsonBoundaries): runs
// of complete items are parsed as the items of a small feed, the kept
// content is the document with its "items" array emptied, and an error
// inside the items is placed in the whole document, the place written in
// the JSON reader's message included.
#include "feed/parser/feed_stream.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "feed/parser/entry_boundaries.h"
#include "feed/parser/entry_runs.h"
#include "feed/parser/json_boundaries.h"
#include "platform/encoding/document.h"
#include "platform/unicode/unicode.h"

namespace feed::parser {
namespace {

using detail::DatingSink;
using detail::HoldingSink;
using detail::isXmlSpaceOnly;
using detail::kJsonItemsHead;
using detail::kJsonItemsTail;
using platform::unicode::TextPosition;

// Format detection looks at this many leading bytes, as the driver does.
constexpr size_t kSniffWindowBytes = 8192;
// Entries are parsed in runs of at least this many bytes (and never less
// than the context), so that the cost of setting up a parse is shared.
constexpr size_t kBatchBytes = 64 * 1024;

// A place in the document's text, and its line and column counted as
// platform::unicode::textPosition counts them. For the JSON reader's
// messages, which count lines by line feeds and columns in bytes: the line
// feeds before it and where its line starts.
struct Place {
  uint64_t offset = 0;
  TextPosition position{1, 1};
  bool afterCarriageReturn = false;
  uint64_t lineFeeds = 0;
  uint64_t lineStart = 0;
};

// Moves `place` on over `text`, the text that follows it.
void advance(Place& place, std::string_view text) {
  const uint64_t start = place.offset;
  place.offset += text.size();
  if (text.empty()) return;
  size_t lastFeed = text.rfind('\n');
  uint64_t feeds = 0;
  if (lastFeed != std::string_view::npos) {
    feeds = static_cast<uint64_t>(
        std::count(text.begin(), text.begin() + lastFeed + 1, '\n'));
    place.lineFeeds += feeds;
    place.lineStart = start + lastFeed + 1;
  }
  if (place.afterCarriageReturn && text.front() == '\n') {
    text.remove_prefix(1);
    --feeds;
    --lastFeed;
  }
  place.afterCarriageReturn = false;
  // Most text has no carriage return: its lines are counted in bulk, and
  // the column from the last line feed on.
  if (text.find('\r') == std::string_view::npos) {
    if (feeds > 0) {
      place.position.line += feeds;
      place.position.column = 1;
      text.remove_prefix(lastFeed + 1);
    }
    uint64_t units = 0;
    for (char c : text) {
      const auto byte = static_cast<unsigned char>(c);
      units += static_cast<uint64_t>((byte & 0xC0) != 0x80) +
               static_cast<uint64_t>(byte >= 0xF0);
    }
    place.position.column += units;
    return;
  }
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\n' && place.afterCarriageReturn) {
      place.afterCarriageReturn = false;
      continue;
    }
    place.afterCarriageReturn = byte == '\r';
    if (byte == '\n' || byte == '\r') {
      ++place.position.line;
      place.position.column = 1;
    } else if ((byte & 0xC0) != 0x80) {
      place.position.column += byte >= 0xF0 ? 2 : 1;
    }
  }
}

// A text made of pieces of the document: where each piece starts in it
// and in the document.
struct Segment {
  uint64_t at;
  Place place;
};

// The document's place of the offset `at` of `text`, made of `segments`
// (sorted, the first at 0).
Place placeIn(std::string_view text, const std::vector<Segment>& segments,
              uint64_t at) {
  auto next = std::upper_bound(
      segments.begin(), segments.end(), at,
      [](uint64_t offset, const Segment& s) { return offset < s.at; });
  const Segment& segment = *(next - 1);
  Place place = segment.place;
  const uint64_t end = std::min<uint64_t>(at, text.size());
  if (end > segment.at) {
    advance(place, text.substr(static_cast<size_t>(segment.at),
                               static_cast<size_t>(end - segment.at)));
  }
  // A place past the end is counted at the end but keeps its offset, which
  // orders repairs as the driver orders them.
  place.offset = segment.place.offset + (at - segment.at);
  return place;
}

enum class Sniffed { Unknown, Xml, Json, Other };

// The JSON reader's message ends with its place, " at line L column C",
// lines counted from 1 by line feeds and the column in bytes (0 right after
// a line feed). Gives the message with `place` there instead, or nothing
// when it does not end so.
std::optional<std::string> jsonMessageAt(std::string_view message,
                                         const Place& place) {
  constexpr std::string_view kLine = " at line ";
  constexpr std::string_view kColumn = " column ";
  const size_t line = message.rfind(kLine);
  if (line == std::string_view::npos) return std::nullopt;
  const std::string_view where = message.substr(line + kLine.size());
  const size_t column = where.find(kColumn);
  if (column == std::string_view::npos) return std::nullopt;
  const std::string_view lineDigits = where.substr(0, column);
  const std::string_view columnDigits = where.substr(column + kColumn.size());
  const auto digits = [](std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
      return c >= '0' && c <= '9';
    });
  };
  if (!digits(lineDigits) || !digits(columnDigits)) return std::nullopt;
  // A place right after a line feed is the start of the next line.
  const uint64_t columnAt =
      columnDigits == "0" ? 0 : place.offset - place.lineStart + 1;
  std::string text(message.substr(0, line));
  text += kLine;
  text += std::to_string(place.lineFeeds + 1);
  text += kColumn;
  text += std::to_string(columnAt);
  return text;
}

}  // namespace

struct FeedStream::State {
  FeedStreamOptions options;
  std::optional<platform::encoding::DocumentDecoder> bytes;
  platform::encoding::Decoder utf8{platform::encoding::Encoding::Utf8};
  std::optional<FeedError> failed;

  // The text from `windowStart` on; the first `consumed` bytes of `window`
  // are no longer needed and go at the next compaction.
  std::string window;
  size_t consumed = 0;
  // The place of the first byte still needed: the start of the entries
  // not parsed yet (the document's start before its first entry).
  Place held;

  Sniffed sniffed = Sniffed::Unknown;
  size_t sniffedTo = 0;
  EntryBoundaries scanner;
  std::vector<Boundary> found;

  // The context of the entries, with its pieces' places.
  std::string context;
  std::vector<Segment> contextSegments;
  std::string rootName;
  std::string closing;

  bool headRead = false;
  bool dated = false;
  std::optional<model::Timestamp> headUpdated;
  // The entries not parsed yet: from `held.offset` to `entriesEnd`.
  uint64_t entriesEnd = 0;

  // The content that is no entry, up to `keptTo` in the document.
  std::string kept;
  std::vector<Segment> keptSegments;
  uint64_t keptTo = 0;
  // Where the last piece of `kept` ends in the document.
  uint64_t keptEnd = 0;

  std::string scratch;
  // A recovering read: the repairs of the parts, at their places in the
  // document.
  struct Repair {
    std::string_view code;
    std::string_view message;
    Place first;
    uint64_t count;
  };
  std::vector<Repair> repairs;
  std::vector<detail::NotedRepair> noted;
  std::vector<detail::NotedRepair> contextRepairs;
  // Whether entries are still being cut out.
  bool cutting = true;

  // A JSON Feed: its items are cut out one by one, each with the comma
  // after it when another item follows, so that what is kept is the
  // document with an empty "items" array. The entries not parsed yet run
  // from `held.offset` to `entriesEnd`; the kept content goes on from
  // `cutTo`. The last item found is cut once what follows it shows it can
  // be: another item or the array's end.
  JsonBoundaries jsonScanner;
  std::vector<JsonBoundary> jsonFound;
  std::optional<JsonBoundary> lastItem;
  uint64_t cutTo = 0;

  std::optional<std::string_view> source() const {
    if (options.source) return *options.source;
    return std::nullopt;
  }
  uint64_t windowStart() const { return held.offset - consumed; }
  uint64_t textEnd() const { return windowStart() + window.size(); }
  // The text [from, to) of the document, which the window must hold.
  std::string_view text(uint64_t from, uint64_t to) const {
    return std::string_view(window).substr(
        static_cast<size_t>(from - windowStart()),
        static_cast<size_t>(to - from));
  }
  // The place of `at`, at or after the first held byte.
  Place placeOf(uint64_t at) const {
    Place place = held;
    advance(place, text(held.offset, at));
    return place;
  }

  platform::Result<Done, FeedError> fail(FeedError error) {
    failed = error;
    return platform::Err(std::move(error));
  }

  platform::Result<Done, FeedError> take(std::string_view piece, bool last,
                                         model::EntrySink& sink,
                                         const platform::CancelFlag* cancel);
  platform::Result<Done, FeedError> handle(const Boundary& boundary,
                                           model::EntrySink& sink,
                                           const platform::CancelFlag* cancel);
  platform::Result<Done, FeedError> readHead(
      uint64_t end, const platform::CancelFlag* cancel);
  platform::Result<Done, FeedError> readEntries(
      model::EntrySink& sink, const platform::CancelFlag* cancel);
  void keep(uint64_t from, uint64_t to);
  // A run of entries, [from, to) of the document, between `before` and
  // `after`, into `scratch`.
  void runText(std::string_view before, uint64_t from, uint64_t to,
               std::string_view after) {
    scratch.assign(before);
    scratch.append(text(from, to));
    scratch.append(after);
  }
  platform::Result<Done, FeedError> handleJson(
      const JsonBoundary& boundary, model::EntrySink& sink,
      const platform::CancelFlag* cancel);
  platform::Result<Done, FeedError> cutJsonItem(
      uint64_t to, const platform::CancelFlag* cancel);
  platform::Result<Done, FeedError> readJsonHead(
      uint64_t end, const platform::CancelFlag* cancel);
  platform::Result<Done, FeedError> readJsonItems(
      model::EntrySink& sink, const platform::CancelFlag* cancel);
  // The error of a JSON parse of a text made of pieces, at `place` in the
  // document; nothing when its message cannot be placed there.
  static std::optional<FeedError> placedJson(const FeedError& error,
                                             const Place& place);
  // Parses `doc`, noting the repairs of a recovering read in `noted`.
  platform::Result<model::Feed, FeedError> parse(
      std::string_view doc, model::EntrySink& entries,
      const platform::CancelFlag* cancel, const ParseOptions& parse) {
    noted.clear();
    if (!parse.recover) {
      return parseFeedText(doc, source(), &entries, cancel, parse);
    }
    return detail::parseFeedTextNoted(doc, source(), &entries, cancel, parse,
                                      noted);
  }
  void addRepair(Repair repair);
  std::vector<Warning> warnings();
  void release(uint64_t to);
  void hand(std::vector<model::Entry>& entries, model::EntrySink& sink,
            const std::optional<model::Timestamp>& updated) const;
  // How each part is parsed: as the caller asked, warnings aside.
  ParseOptions partOptions() const {
    ParseOptions parse = options.parse;
    parse.warnings = nullptr;
    return parse;
  }
};

void FeedStream::State::hand(
    std::vector<model::Entry>& entries, model::EntrySink& sink,
    const std::optional<model::Timestamp>& updated) const {
  for (model::Entry& entry : entries) {
    if (dated) entry.updated = updated;
    sink.take(std::move(entry));
  }
  entries.clear();
}

void FeedStream::State::keep(uint64_t from, uint64_t to) {
  if (from == to) return;
  if (kept.empty() || from != keptEnd) {
    // Text on both sides of the entries left out would become one text,
    // whose errors count their places from its start: an empty comment
    // keeps them apart, as the entries did.
    if (!kept.empty() && text(from, to).front() != '<') {
      kept.append(detail::kKeptApart);
    }
    keptSegments.push_back({kept.size(), placeOf(from)});
  }
  kept.append(text(from, to));
  keptEnd = to;
}

// Moves the first held byte on to `to`.
void FeedStream::State::release(uint64_t to) {
  const std::string_view gone = text(held.offset, to);
  advance(held, gone);
  consumed += gone.size();
}

platform::Result<Done, FeedError> FeedStream::State::readHead(
    uint64_t end, const platform::CancelFlag* cancel) {
  // The head is the document's start as it is, so an error's place in it
  // is its place in the document.
  scratch.assign(text(0, end));
  scratch.append(closing);
  HoldingSink none;
  auto head = parseFeedText(scratch, source(), &none, cancel, partOptions());
  if (!head) return fail(std::move(head).error());
  dated = model::entriesTakeFeedUpdated(head.value().feedType);
  headUpdated = head.value().updated;
  headRead = true;
  if (options.parse.recover) {
    // Every run is read with the context, which makes the same repairs each
    // time (some noted where a value is decoded, not where it is written):
    // they are taken off each run's counts.
    scratch.assign(context);
    scratch.append(closing);
    auto alone = parse(scratch, none, cancel, partOptions());
    if (!alone) return fail(std::move(alone).error());
    contextRepairs = noted;
  }
  return Done{};
}

platform::Result<Done, FeedError> FeedStream::State::readEntries(
    model::EntrySink& sink, const platform::CancelFlag* cancel) {
  const uint64_t from = held.offset;
  const uint64_t to = entriesEnd;
  if (!headRead || from >= to) return Done{};
  runText(context, from, to, closing);
  DatingSink entries(sink, dated, headUpdated);
  auto read = parse(scratch, entries, cancel, partOptions());
  // The repairs of the context are counted when the kept content is
  // parsed. A kind the context has too has its first place there, before
  // any entry, so only its count matters here.
  for (const detail::NotedRepair& repair : noted) {
    uint64_t count = repair.count;
    for (const detail::NotedRepair& own : contextRepairs) {
      if (own.message.data() == repair.message.data()) {
        count -= std::min(count, own.count);
      }
    }
    if (count == 0) continue;
    const bool inRun = repair.offset >= context.size() &&
                       repair.offset < context.size() + (to - from);
    Place place;
    place.offset = UINT64_MAX;
    if (inRun) place = placeOf(from + (repair.offset - context.size()));
    addRepair({repair.code, repair.message, place, count});
  }
  if (!read) {
    FeedError error = std::move(read).error();
    if (std::optional<uint64_t> at = error.offset()) {
      Place place;
      if (*at < context.size()) {
        place = placeIn(context, contextSegments, *at);
      } else {
        place = placeOf(std::min(from + (*at - context.size()), to));
      }
      error.placeAt(place.offset, place.position);
    }
    return fail(std::move(error));
  }
  release(to);
  return Done{};
}

platform::Result<Done, FeedError> FeedStream::State::handle(
    const Boundary& boundary, model::EntrySink& sink,
    const platform::CancelFlag* cancel) {
  switch (boundary.kind) {
    case Boundary::RootTag:
      // What comes before the root, and the root's start tag, as written.
      context.assign(text(0, boundary.end));
      contextSegments.push_back({0, Place{}});
      rootName = boundary.name;
      closing = "</" + rootName + ">";
      break;
    case Boundary::ContainerTag:
      contextSegments.push_back({context.size(), placeOf(boundary.begin)});
      context.append(text(boundary.begin, boundary.end));
      closing = "</" + boundary.name + "></" + rootName + ">";
      break;
    case Boundary::EntryStart:
      if (!cutting) break;
      if (!headRead) {
        auto head = readHead(boundary.begin, cancel);
        if (!head) return head;
        keep(0, boundary.begin);
        release(boundary.begin);
        entriesEnd = boundary.begin;
      } else if (keptTo != entriesEnd ||
                 !isXmlSpaceOnly(text(keptTo, boundary.begin))) {
        // White space between two entries is all that is left out.
        if (options.parse.recover) {
          // The content between the entries is read only with the kept
          // content, so that each repair is counted once: the entries
          // before it are read now. Runs shorter than the context would
          // make the reads cost more than linear time; the rest is read at
          // the end then.
          const bool shortRun = entriesEnd - held.offset < context.size();
          auto read = readEntries(sink, cancel);
          if (!read) return read;
          if (shortRun) {
            cutting = false;
            break;
          }
          keep(keptTo, boundary.begin);
          release(boundary.begin);
          entriesEnd = boundary.begin;
        } else {
          keep(keptTo, boundary.begin);
        }
      }
      keptTo = boundary.begin;
      break;
    case Boundary::EntryEnd:
      if (!cutting) break;
      keptTo = entriesEnd = boundary.end;
      if (entriesEnd - held.offset >= std::max(context.size(), kBatchBytes)) {
        return readEntries(sink, cancel);
      }
      break;
    case Boundary::Stop:
      break;
  }
  return Done{};
}

std::optional<FeedError> FeedStream::State::placedJson(const FeedError& error,
                                                       const Place& place) {
  FeedError placed = error;
  if (error.kind() == FeedError::Json) {
    std::optional<std::string> message = jsonMessageAt(error.detail(), place);
    if (!message) return std::nullopt;
    placed = FeedError::json(std::move(*message), place.offset);
  }
  if (placed.offset()) placed.placeAt(place.offset, place.position);
  return placed;
}

platform::Result<Done, FeedError> FeedStream::State::readJsonHead(
    uint64_t end, const platform::CancelFlag* cancel) {
  // The document up to its first item with the array and the object
  // closed: an error before the item is the document's, at its place.
  scratch.assign(text(0, end));
  scratch.append(kJsonItemsTail);
  HoldingSink none;
  auto head = parseFeedText(scratch, source(), &none, cancel, partOptions());
  if (head) {
    headRead = true;
    return Done{};
  }
  FeedError error = std::move(head).error();
  if (error.kind() == FeedError::Cancelled ||
      (error.offset() && *error.offset() < end)) {
    return fail(std::move(error));
  }
  // The version, and the members it needs, may come after the items: the
  // kept content is checked for them at the end. Any other failure of the
  // head alone stops the cutting.
  const bool checkedLater = error.kind() == FeedError::UnsupportedVersion ||
                            (error.kind() == FeedError::Json &&
                             error.detail().rfind("missing field ", 0) == 0);
  if (checkedLater) {
    headRead = true;
  } else {
    cutting = false;
  }
  return Done{};
}

platform::Result<Done, FeedError> FeedStream::State::cutJsonItem(
    uint64_t to, const platform::CancelFlag* cancel) {
  const JsonBoundary item = *lastItem;
  lastItem.reset();
  if (!headRead) {
    auto head = readJsonHead(item.begin, cancel);
    if (!head || !cutting) return head;
    keep(0, item.begin);
    release(item.begin);
  }
  entriesEnd = item.end;
  cutTo = to;
  return Done{};
}

platform::Result<Done, FeedError> FeedStream::State::readJsonItems(
    model::EntrySink& sink, const platform::CancelFlag* cancel) {
  const uint64_t from = held.offset;
  const uint64_t to = entriesEnd;
  if (!headRead || from >= to) return Done{};
  runText(kJsonItemsHead, from, to, kJsonItemsTail);
  HoldingSink items;
  auto read = parseFeedText(scratch, source(), &items, cancel, partOptions());
  if (read) {
    hand(items.entries, sink, std::nullopt);
    release(cutTo);
    return Done{};
  }
  FeedError error = std::move(read).error();
  std::optional<FeedError> placed = error;
  if (std::optional<uint64_t> at = error.offset()) {
    const uint64_t inRun =
        *at < kJsonItemsHead.size()
            ? 0
            : std::min(*at - kJsonItemsHead.size(), to - from);
    placed = placedJson(error, placeOf(from + inRun));
  }
  if (!placed) {
    // Its place cannot be told in its message: the items from here on are
    // read with the kept content at the end.
    cutting = false;
    cutTo = from;
    return Done{};
  }
  hand(items.entries, sink, std::nullopt);
  return fail(std::move(*placed));
}

platform::Result<Done, FeedError> FeedStream::State::handleJson(
    const JsonBoundary& boundary, model::EntrySink& sink,
    const platform::CancelFlag* cancel) {
  if (!cutting) return Done{};
  switch (boundary.kind) {
    case JsonBoundary::Item:
      lastItem = boundary;
      break;
    case JsonBoundary::NextItem:
      if (lastItem) {
        // The item goes with the comma after it.
        auto cut = cutJsonItem(boundary.begin, cancel);
        if (!cut) return cut;
        if (cutting && entriesEnd > held.offset + kBatchBytes) {
          return readJsonItems(sink, cancel);
        }
      }
      break;
    case JsonBoundary::ItemsEnd:
      if (lastItem) return cutJsonItem(lastItem->end, cancel);
      break;
    case JsonBoundary::Stop:
      // The last item found stays with what follows it.
      cutting = false;
      break;
  }
  return Done{};
}

platform::Result<Done, FeedError> FeedStream::State::take(
    std::string_view piece, bool last, model::EntrySink& sink,
    const platform::CancelFlag* cancel) {
  if (failed) return platform::Err(*failed);
  if (platform::cancelRequested(cancel)) return fail(FeedError::cancelled());
  if (bytes) {
    bytes->decode(piece, last, window);
  } else {
    utf8.decode(piece, last, window);
  }
  if (sniffed == Sniffed::Unknown) {
    // The first '{' or '<' of the first bytes tells JSON from XML.
    const size_t end = std::min(window.size(), kSniffWindowBytes);
    const size_t first =
        std::string_view(window).substr(0, end).find_first_of("{<", sniffedTo);
    sniffedTo = end;
    if (first != std::string_view::npos) {
      if (window[first] == '<') {
        sniffed = Sniffed::Xml;
      } else {
        // A recovering read of JSON is read whole at the end.
        sniffed = options.parse.recover ? Sniffed::Other : Sniffed::Json;
      }
    } else if (end == kSniffWindowBytes || last) {
      return fail(FeedError::noFeedRoot());
    }
  }
  if (sniffed == Sniffed::Xml && cutting) {
    found.clear();
    scanner.scan(std::string_view(window).substr(consumed), held.offset, found);
    for (const Boundary& boundary : found) {
      auto handled = handle(boundary, sink, cancel);
      if (!handled) return handled;
    }
    // A piece's complete entries go out with it when there are enough of
    // them to be worth a parse of the context.
    if (headRead && cutting && entriesEnd - held.offset >= context.size()) {
      auto read = readEntries(sink, cancel);
      if (!read) return read;
    }
  }
  if (sniffed == Sniffed::Json && cutting) {
    jsonFound.clear();
    jsonScanner.scan(std::string_view(window).substr(consumed), held.offset,
                     jsonFound);
    for (const JsonBoundary& boundary : jsonFound) {
      auto handled = handleJson(boundary, sink, cancel);
      if (!handled) return handled;
    }
    // A piece's complete items go out with it.
    if (headRead && cutting &&
        entriesEnd > held.offset + kJsonItemsHead.size()) {
      auto read = readJsonItems(sink, cancel);
      if (!read) return read;
    }
  }
  // The bytes no longer needed go once they are the larger part.
  if (consumed > 0 && consumed >= window.size() / 2) {
    window.erase(0, consumed);
    consumed = 0;
  }
  return Done{};
}

FeedStream::FeedStream(FeedStreamOptions options)
    : state_(std::make_unique<State>()) {
  state_->options = std::move(options);
  state_->scanner = EntryBoundaries(state_->options.parse.recover);
  if (state_->options.bytes) {
    std::optional<platform::encoding::Encoding> transport;
    if (state_->options.contentType) {
      transport = platform::encoding::encodingForContentType(
          *state_->options.contentType);
    }
    state_->bytes.emplace(transport);
  }
}

FeedStream::~FeedStream() = default;

platform::Result<Done, FeedError> FeedStream::write(
    std::string_view piece, model::EntrySink& sink,
    const platform::CancelFlag* cancel) {
  return state_->take(piece, false, sink, cancel);
}

platform::Result<model::Feed, FeedError> FeedStream::finish(
    model::EntrySink& sink, std::vector<Warning>* warnings,
    const platform::CancelFlag* cancel) {
  State& s = *state_;
  auto taken = s.take({}, true, sink, cancel);
  if (!taken) return platform::Err(std::move(taken).error());
  const bool json = s.sniffed == Sniffed::Json && s.headRead;
  auto entries =
      json ? s.readJsonItems(sink, cancel) : s.readEntries(sink, cancel);
  if (!entries) return platform::Err(std::move(entries).error());
  // The feed: the kept content and everything after the last entry
  // (with an entry the scanner saw start but not end).
  const uint64_t end = s.textEnd();
  if (json) {
    // The items cut out leave the array empty.
    if (s.cutTo < end) {
      s.keptSegments.push_back({s.kept.size(), s.placeOf(s.cutTo)});
      s.kept.append(s.text(s.cutTo, end));
    }
    s.keptEnd = end;
  } else {
    s.keep(s.keptTo, end);
  }
  s.window = std::string();
  s.consumed = 0;
  HoldingSink rest;
  if (s.keptSegments.empty()) s.keptSegments.push_back({0, Place{}});
  // The end of the kept content stands for the end of the document, where
  // a cut-off document fails, even when entries were left out after the
  // last piece kept.
  if (!s.kept.empty() && s.keptEnd != end) {
    s.keptSegments.push_back({s.kept.size(), s.placeOf(end)});
  }
  platform::Result<model::Feed, FeedError> parsed =
      platform::Err(FeedError::noFeedRoot());
  if (!s.headRead) {
    // Nothing was cut: the kept content is the whole document.
    ParseOptions options = s.options.parse;
    options.warnings = warnings;
    parsed = parseFeedText(s.kept, s.source(), &rest, cancel, options);
  } else {
    parsed = s.parse(s.kept, rest, cancel, s.partOptions());
    if (parsed && s.options.parse.recover && warnings != nullptr) {
      for (const detail::NotedRepair& repair : s.noted) {
        s.addRepair({repair.code, repair.message,
                     placeIn(s.kept, s.keptSegments, repair.offset),
                     repair.count});
      }
      *warnings = s.warnings();
    }
  }
  if (!parsed) {
    FeedError error = std::move(parsed).error();
    if (std::optional<uint64_t> at = error.offset()) {
      const Place place = placeIn(s.kept, s.keptSegments, *at);
      std::optional<FeedError> placed;
      if (json) placed = State::placedJson(error, place);
      if (placed) {
        error = std::move(*placed);
      } else {
        error.placeAt(place.offset, place.position);
      }
    }
    s.failed = error;
    s.hand(rest.entries, sink, s.headUpdated);
    return platform::Err(std::move(error));
  }
  // Entries read only here go out with the feed's date as the whole
  // document gives it, the date known by now.
  s.dated = model::entriesTakeFeedUpdated(parsed.value().feedType);
  s.hand(rest.entries, sink, parsed.value().updated);
  s.kept = std::string();
  return parsed;
}

// One record per code, as the driver merges them: the first place and
// its text, and the counts added up. So the repairs of a long document
// take a fixed amount of memory.
void FeedStream::State::addRepair(Repair repair) {
  auto same =
      std::find_if(repairs.begin(), repairs.end(),
                   [&](const Repair& r) { return r.code == repair.code; });
  if (same == repairs.end()) {
    repairs.push_back(repair);
    return;
  }
  repair.count += same->count;
  if (repair.first.offset >= same->first.offset) {
    repair.first = same->first;
    repair.message = same->message;
  }
  *same = repair;
}

// As the driver gives them: in the order of their first places.
std::vector<Warning> FeedStream::State::warnings() {
  std::stable_sort(repairs.begin(), repairs.end(),
                   [](const Repair& a, const Repair& b) {
                     return a.first.offset < b.first.offset;
                   });
  std::vector<Warning> merged;
  for (const Repair& repair : repairs) {
    merged.push_back({repair.code, repair.message, repair.first.position.line,
                      repair.first.position.column, repair.count});
  }
  return merged;
}

size_t FeedStream::bufferedBytes() const {
  const State& s = *state_;
  const size_t pending =
      s.bytes ? s.bytes->pendingBytes() : s.utf8.pendingBytes();
  return s.window.size() + s.kept.size() + s.context.size() +
         s.scratch.capacity() + pending;
}

}  // namespace feed::parser
