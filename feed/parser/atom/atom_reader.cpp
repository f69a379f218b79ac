// Readers for Atom feed and entry documents: the children of feed and entry
// mapped to model fields.
#include "feed/parser/atom/atom_reader.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "feed/parser/atom/constructs.h"
#include "feed/parser/common/children.h"
#include "feed/parser/common/entry_lists.h"
#include "feed/parser/common/fields.h"
#include "feed/parser/mediarss/media_reader.h"

namespace feed::parser::atom {

namespace {

using platform::Err;
using platform::Result;
using platform::Unit;

// What the entries of one feed fill child by child, kept from entry to
// entry (common::moveItemsInto): the categories, of which an entry often
// holds several, then take one allocation of their exact size. Links and
// authors, mostly one an entry, are filled in place: a scratch list would
// cost them a second move and save no allocation (0.5% more instructions
// on a generated 100-entry Atom feed).
struct EntryScratch {
  std::vector<model::Category> categories;
  // Gathers the Media RSS children of one entry as they are met. readEntryWith turns them into
  // media objects once the entry has been walked.
  mediarss::MediaCollector media;
};

// Declared ahead because the feed child readers call these two, while their definitions need
// readEntryWith and the entry child readers further down.
Result<model::Entry, FeedError> readEntry(xml::Element& element,
                                          EntryScratch& scratch);
Result<model::Entry, FeedError> readEntry03(xml::Element& element,
                                            EntryScratch& scratch);

// Passes on the error of a failed entry, or hands a finished one to `out`. `out` gets both the
// feed's list and the entry, so where the entry ends up is decided there and not by the format
// readers.
Result<Unit, FeedError> addEntry(Result<model::Entry, FeedError> entry,
                                 model::Feed& feed, common::EntryOutput& out) {
  if (!entry) return Err(std::move(entry).error());
  out.add(feed.entries, std::move(entry).value());
  return Unit{};
}

// Handles one child of an Atom 1.0 feed, chosen by namespace first and then by local name.
// Children in other namespaces are ignored. Text, person and entry errors are returned to the
// walk, while the id and date branches report nothing, so they cannot fail the feed from here.
Result<Unit, FeedError> readFeedChild(xml::Element& child, model::Feed& feed,
                                      common::EntryOutput& out,
                                      EntryScratch& scratch) {
  if (child.ns != xml::XmlNs::Atom) return Unit{};
  std::string_view name = child.name;
  if (name == "entry") {
    return addEntry(readEntry(child, scratch), feed, out);
  } else if (name == "id") {
    common::readExactText(child, feed.id);
  } else if (name == "title") {
    return readAtomTextInto(child, feed.title);
  } else if (name == "subtitle") {
    return readAtomTextInto(child, feed.description);
  } else if (name == "rights") {
    return readAtomTextInto(child, feed.rights);
  } else if (name == "updated") {
    common::readRfc3339Date(child, feed.updated);
  } else if (name == "author") {
    return readAtomPersonInto(child, feed.authors);
  } else if (name == "contributor") {
    return readAtomPersonInto(child, feed.contributors);
  } else if (name == "icon") {
    // Assigned, not appended: a later icon replaces an earlier one, and the same holds for logo
    // and generator.
    feed.icon = readAtomImage(child);
  } else if (name == "logo") {
    feed.logo = readAtomImage(child);
  } else if (name == "generator") {
    feed.generator = readAtomGenerator(child);
  } else {
    // Every remaining Atom name comes here. A feed's categories go straight into the model,
    // whereas an entry's go through the scratch list.
    readAtomLinkOrCategory(child, feed.links, feed.categories);
  }
  return Unit{};
}

Result<Unit, FeedError> readEntryChild(xml::Element& child, model::Entry& entry,
                                       EntryScratch& scratch) {
  // Has to come before the Atom check, which would otherwise drop every media element of the
  // entry.
  if (child.ns == xml::XmlNs::MediaRss) return scratch.media.read(child);
  if (child.ns != xml::XmlNs::Atom) return Unit{};
  std::string_view name = child.name;
  if (name == "id") {
    common::readExactText(child, entry.id);
  } else if (name == "title") {
    return readAtomTextInto(child, entry.title);
  } else if (name == "summary") {
    return readAtomTextInto(child, entry.summary);
  } else if (name == "rights") {
    return readAtomTextInto(child, entry.rights);
  } else if (name == "content") {
    // Taken out in two steps because the reader gives a Result: an error ends the entry, and only
    // a good value replaces entry.content.
    auto content = readAtomContent(child);
    if (!content) return Err(std::move(content).error());
    entry.content = std::move(content).value();
  } else if (name == "updated") {
    common::readRfc3339Date(child, entry.updated);
  } else if (name == "published" || name == "pubDate") {
    // Both names fill the one field. A pubDate counts only in the Atom namespace, since the check
    // above has already turned away the others.
    common::readRfc3339Date(child, entry.published);
  } else if (name == "author") {
    return readAtomPersonInto(child, entry.authors);
  } else if (name == "contributor") {
    return readAtomPersonInto(child, entry.contributors);
  } else {
    // `source` (RFC 4287 section 4.2.11) is not read: an entry keeps no
    // copy of the metadata of the feed it came from.
    readAtomLinkOrCategory(child, entry.links, scratch.categories);
  }
  return Unit{};
}

// Given to the person and generator readers, which serve both versions of Atom. readAtomLink is
// called without it.
constexpr atom::AtomVersion kAtom03 = atom::AtomVersion::Atom03;

Result<Unit, FeedError> readFeed03Child(xml::Element& child, model::Feed& feed,
                                        common::EntryOutput& out,
                                        EntryScratch& scratch) {
  if (child.ns != xml::XmlNs::Atom03) return Unit{};
  std::string_view name = child.name;
  if (name == "entry") {
    return addEntry(readEntry03(child, scratch), feed, out);
  } else if (name == "id") {
    common::readExactText(child, feed.id);
  } else if (name == "title") {
    return readAtom03TextInto(child, feed.title);
  } else if (name == "tagline" || name == "subtitle") {
    return readAtom03TextInto(child, feed.description);
  } else if (name == "copyright") {
    return readAtom03TextInto(child, feed.rights);
  } else if (name == "modified") {
    common::readRfc3339Date(child, feed.updated);
  } else if (name == "author") {
    return readAtomPersonInto(child, feed.authors, kAtom03);
  } else if (name == "contributor") {
    return readAtomPersonInto(child, feed.contributors, kAtom03);
  } else if (name == "generator") {
    feed.generator = readAtomGenerator(child, kAtom03);
  } else if (name == "link") {
    // readAtomLink may give no link, and then nothing is added.
    if (auto link = readAtomLink(child)) feed.links.push_back(std::move(*link));
  }
  return Unit{};
}

// The two dates that Atom 0.3 has for an entry's publication.
struct PublishedDates {
  // Both dates are held until the entry ends, because either element may come first and `issued`
  // has to win in both orders.
  std::optional<model::Timestamp> issued;
  std::optional<model::Timestamp> created;
};

// Works as readEntryChild does, but issued and created go to `dates` and not to the entry.
// readEntry03 makes the choice between them after the walk.
Result<Unit, FeedError> readEntry03Child(xml::Element& child,
                                         model::Entry& entry,
                                         EntryScratch& scratch,
                                         PublishedDates& dates) {
  if (child.ns == xml::XmlNs::MediaRss) return scratch.media.read(child);
  if (child.ns != xml::XmlNs::Atom03) return Unit{};
  std::string_view name = child.name;
  if (name == "id") {
    common::readExactText(child, entry.id);
  } else if (name == "title") {
    return readAtom03TextInto(child, entry.title);
  } else if (name == "summary") {
    return readAtom03TextInto(child, entry.summary);
  } else if (name == "content") {
    auto content = readAtom03Content(child);
    if (!content) return Err(std::move(content).error());
    entry.content = std::move(content).value();
  } else if (name == "modified") {
    common::readRfc3339Date(child, entry.updated);
  } else if (name == "issued") {
    common::readRfc3339Date(child, dates.issued);
  } else if (name == "created") {
    common::readRfc3339Date(child, dates.created);
  } else if (name == "author") {
    return readAtomPersonInto(child, entry.authors, kAtom03);
  } else if (name == "contributor") {
    return readAtomPersonInto(child, entry.contributors, kAtom03);
  } else if (name == "link") {
    if (auto link = readAtomLink(child)) {
      entry.links.push_back(std::move(*link));
    }
  }
  return Unit{};
}

// Walks the root with `readChild(child, feed, out, scratch)`, which supplies everything specific
// to a version. One scratch serves all the entries, so each entry must leave it empty for the
// next. On an error the feed built so far is dropped, but nothing here takes back entries already
// handed to `out`.
template <typename ReadChild>
Result<model::Feed, FeedError> readFeedWith(xml::Element& root,
                                            common::EntryOutput& out,
                                            ReadChild readChild) {
  model::Feed feed(model::FeedType::Atom);
  EntryScratch scratch;
  auto walked = common::forEachChild(root, [&](xml::Element& child) {
    return readChild(child, feed, out, scratch);
  });
  if (!walked) return Err(std::move(walked).error());
  return feed;
}

// Walks an entry with `readChild(child, entry, scratch)`, then moves the
// lists gathered in `scratch` into it and keeps the entry-level media
// object as readAtomEntry says.
template <typename ReadChild>
Result<model::Entry, FeedError> readEntryWith(xml::Element& element,
                                              EntryScratch& scratch,
                                              ReadChild readChild) {
  model::Entry entry;
  auto walked = common::forEachChild(element, [&](xml::Element& child) {
    return readChild(child, entry, scratch);
  });
  if (!walked) {
    // The scratch belongs to the caller and outlives this entry. Without the reset, a later read
    // with the same scratch would start with the categories and media of the entry that failed.
    scratch = EntryScratch();
    return Err(std::move(walked).error());
  }
  // Runs only after the whole entry is walked, when the number of categories is known. The items
  // have to leave the scratch here, or the next entry would inherit them.
  common::moveItemsInto(scratch.categories, entry.categories);
  // Media RSS elements outside a group describe one more object, kept only
  // when it names at least one media file.
  scratch.media.finishInto(entry.media, mediarss::KeepEntryMedia::WithContent);
  return entry;
}

Result<model::Entry, FeedError> readEntry(xml::Element& element,
                                          EntryScratch& scratch) {
  return readEntryWith(element, scratch, readEntryChild);
}

// The dates are local to one call, so those of one entry never reach another. The lambda binds
// them as the fourth argument of readEntry03Child, which lets readEntryWith keep one
// three-argument form for both versions.
Result<model::Entry, FeedError> readEntry03(xml::Element& element,
                                            EntryScratch& scratch) {
  PublishedDates dates;
  auto entry = readEntryWith(
      element, scratch,
      [&](xml::Element& child, model::Entry& read, EntryScratch& lists) {
        return readEntry03Child(child, read, lists, dates);
      });
  if (entry) {
    // An entry issued on the 14th and created on the 13th is published on the 14th. With only
    // `created` it is published on the 13th, and with neither the field stays empty.
    entry.value().published = dates.issued ? dates.issued : dates.created;
  }
  return entry;
}

// Wraps a lone entry in a feed that has only its type set: the id is empty, and the title and
// dates are absent. The entry goes through `out` like those of a real feed, so a caller receives
// it the same way for both kinds of document.
Result<model::Feed, FeedError> entryDocument(
    Result<model::Entry, FeedError> entry, common::EntryOutput& out) {
  if (!entry) return Err(std::move(entry).error());
  model::Feed feed(model::FeedType::Atom);
  out.add(feed.entries, std::move(entry).value());
  return feed;
}

}  // namespace

// `out` is taken by value here and passed by reference below, so the whole walk adds to this one
// object.
Result<model::Feed, FeedError> readAtomFeed(xml::Element& root,
                                            common::EntryOutput out) {
  return readFeedWith(root, out, readFeedChild);
}

// With a single entry there is nothing to share between reads, so the scratch lives only for this
// call.
Result<model::Entry, FeedError> readAtomEntry(xml::Element& element) {
  EntryScratch scratch;
  return readEntry(element, scratch);
}

Result<model::Feed, FeedError> readAtomEntryDocument(xml::Element& root,
                                                     common::EntryOutput out) {
  return entryDocument(readAtomEntry(root), out);
}

// The caller must already know the version. Children of the other Atom namespace are skipped
// without an error, so an Atom 1.0 feed read here would come back with no fields and no entries.
Result<model::Feed, FeedError> readAtom03Feed(xml::Element& root,
                                              common::EntryOutput out) {
  return readFeedWith(root, out, readFeed03Child);
}

Result<model::Entry, FeedError> readAtom03Entry(xml::Element& element) {
  EntryScratch scratch;
  return readEntry03(element, scratch);
}

// The root is itself the entry, so its children are read as entry fields, with the choice between
// issued and created applied before the entry is wrapped.
Result<model::Feed, FeedError> readAtom03EntryDocument(
    xml::Element& root, common::EntryOutput out) {
  return entryDocument(readAtom03Entry(root), out);
}

}  // namespace feed::parser::atom
