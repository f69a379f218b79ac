// Dublin Core Metadata Element Set 1.1 elements (dc:creator, dc:date,
// dc:rights, dc:language, dc:description) as RSS channels and items carry
// them.
#pragma once

#include "feed/model/feed.h"
#include "feed/xml/element_source.h"

namespace feed::parser::dublincore {

// Each rule takes one child in the Dublin Core namespace and applies it to
// the record; other names are skipped. None fails: an element without the
// text it needs, or whose content cannot be read, changes nothing or clears
// as stated.

// An RSS 2.0 item: `creator` appends an author named by the trimmed inner
// markup; `date` replaces `published` (an RSS date, cleared when it does
// not parse).
void readRss2ItemElement(xml::Element& element, model::Entry& entry);

// An RSS 1.0 channel: `date` replaces `published`, `rights` replaces
// `rights` with the trimmed first text, `creator` appends an author named by
// the trimmed first text, `language` replaces `language` with the first text
// exactly as written.
void readRss1ChannelElement(xml::Element& element, model::Feed& feed);

// An RSS 1.0 item: `date`, `rights` and `creator` as for the channel, and
// `description` fills `summary` only while the item has none.
void readRss1ItemElement(xml::Element& element, model::Entry& entry);

}  // namespace feed::parser::dublincore
