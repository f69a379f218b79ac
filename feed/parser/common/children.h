// forEachChild: walks the direct children of an element for a format reader.
#pragma once

#include <optional>
#include <utility>

#include "feed/parser/common/feed_error.h"
#include "feed/xml/element_source.h"
#include "platform/result/result.h"

namespace feed::parser::common {

// Hands each direct child of `element` to `visit`, which returns
// Result<Unit, FeedError>. The first failure, of the walk (an element-reader
// error, wrapped as FeedError::Xml) or of a visit, ends it and is returned.
template <typename Visit>
platform::Result<platform::Unit, FeedError> forEachChild(xml::Element& element,
                                                         Visit&& visit) {
  xml::ChildIterator children = element.children();
  for (;;) {
    auto next = children.next();
    if (!next) return platform::Err(fromXml(std::move(next).error()));
    std::optional<xml::Element>& child = next.value();
    if (!child) return platform::Unit{};
    platform::Result<platform::Unit, FeedError> visited = visit(*child);
    if (!visited) return visited;
  }
}

}  // namespace feed::parser::common
