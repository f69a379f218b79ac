// Lists that a format reader fills child by child for one entry, in buffers
// kept from entry to entry of a feed.
#pragma once

#include <utility>
#include <vector>

namespace feed::parser::common {

// Moves the items of `scratch` to the end of `list` and empties `scratch`,
// which keeps its buffer for the next entry. An entry's list filled in
// place grows by doubling, one allocation for each of its first, second,
// third and fifth items; filled in a kept scratch list, whose buffer grows
// only to the largest entry's count, it takes one allocation of its exact
// size. Allocates nothing when `scratch` is empty.
template <typename T>
void moveItemsInto(std::vector<T>& scratch, std::vector<T>& list) {
  if (scratch.empty()) return;
  list.reserve(list.size() + scratch.size());
  for (T& item : scratch) list.push_back(std::move(item));
  scratch.clear();
}

}  // namespace feed::parser::common
