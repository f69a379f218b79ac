// Fuzz target for the element reader: walks a whole document, choosing
// children, text or inner markup for each element from the input's bytes.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "feed/xml/element_source.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view doc(reinterpret_cast<const char*>(data), size);
  // A source URI makes relative xml:base resolution reachable.
  auto opened = feed::xml::ElementSource::open(
      doc, std::string_view("http://example.com/feeds/"));
  if (!opened) opened = feed::xml::ElementSource::open(doc, std::nullopt);
  check(opened.ok());
  feed::xml::ElementSource& source = **opened;
  size_t choice = 0;
  auto nextChoice = [&]() -> uint8_t {
    if (size == 0) return 0;
    uint8_t byte = data[choice % size];
    ++choice;
    return byte;
  };
  auto root = source.root();
  if (!root || !*root) return 0;
  source.setDefaultNamespace(
      static_cast<feed::xml::XmlNs>(nextChoice() % feed::xml::kXmlNsCount));
  check((*root)->depth == 1);

  struct Open {
    feed::xml::ChildIterator children;
    uint32_t depth;
  };
  std::vector<Open> stack;
  auto visit = [&](feed::xml::Element& element) {
    check(element.name.find(':') == std::string::npos);
    if (auto value = element.attribute("xml:base")) (void)value->size();
    switch (nextChoice() % 4) {
      case 0: {
        auto text = element.text();
        if (text) check(!text->empty());
        break;
      }
      case 1: {
        auto markup = element.innerMarkup(
            static_cast<feed::xml::MarkupMode>(nextChoice() % 3));
        if (!markup) return false;
        break;
      }
      case 2:
        break;  // skipped by the parent's next step
      default:
        stack.push_back({element.children(), element.depth});
        break;
    }
    return true;
  };
  if (!visit(**root)) return 0;
  while (!stack.empty()) {
    auto child = stack.back().children.next();
    if (!child) return 0;
    if (!*child) {
      stack.pop_back();
      continue;
    }
    check((*child)->depth == stack.back().depth + 1);
    if (!visit(**child)) return 0;
  }
  // After the root's iteration, more roots may follow, or the end.
  for (int i = 0; i < 4; ++i) {
    auto more = source.root();
    if (!more || !*more) break;
    check((*more)->depth == 1);
  }
  return 0;
}
