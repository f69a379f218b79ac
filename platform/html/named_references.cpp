// Lookup of HTML named character references in the sorted table.
#include "platform/html/named_references.h"

#include <algorithm>
#include <span>

namespace platform::html {

namespace {

bool isAsciiAlphanumeric(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9');
}

const detail::NamedReferenceRow* find(std::string_view name) {
  std::span<const detail::NamedReferenceRow> rows(detail::kNamedReferences,
                                                  detail::kNamedReferenceCount);
  auto it =
      std::lower_bound(rows.begin(), rows.end(), name,
                       [](const detail::NamedReferenceRow& row,
                          std::string_view key) { return row.name < key; });
  if (it == rows.end() || it->name != name) return nullptr;
  return &*it;
}

}  // namespace

std::optional<NamedReference> matchNamedReference(std::string_view text) {
  // Every name is ASCII alphanumerics, then ';' except for the legacy
  // names. So a name with ';' is a prefix of `text` only when it is the
  // whole alphanumeric run at its start and the ';' after it; otherwise the
  // longest match is a legacy name, a prefix of that run of at most
  // kLongestLegacyName bytes.
  size_t run = 0;
  const size_t limit = std::min(text.size(), detail::kLongestName);
  while (run < limit && isAsciiAlphanumeric(text[run])) ++run;
  if (run == 0) return std::nullopt;
  if (run < text.size() && text[run] == ';' &&
      run + 1 <= detail::kLongestName) {
    if (const auto* row = find(text.substr(0, run + 1))) {
      return NamedReference{run + 1, row->characters, true};
    }
  }
  for (size_t length = std::min(run, detail::kLongestLegacyName); length > 0;
       --length) {
    if (const auto* row = find(text.substr(0, length))) {
      return NamedReference{length, row->characters, false};
    }
  }
  return std::nullopt;
}

}  // namespace platform::html
