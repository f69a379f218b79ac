// Parses feed documents a given number of times in one mode, for counting
// the instructions each mode costs under `valgrind --tool=callgrind` or
// `perf stat -e instructions`: no timing loop decides how often a document
// is read, so two runs of one input and mode execute the same instructions
// and their counts compare across builds.
//
//   mode_cost default|recover[-text] REPEAT FILE...
//   mode_cost transcode-default|transcode-recover REPEAT FILE...
//
// Each document is read into memory once, then parsed REPEAT times with
// parseFeed (the whole core: the XML or JSON reading and the feed model,
// no JavaScript), or with a -text mode parseFeedText, as the UTF-8 of a
// JavaScript string is read (a document that is not UTF-8 is skipped);
// the entry counts are printed so that nothing is fast by failing. A
// recovering -text parse is told whether the text holds a character XML
// forbids, as the binding learns it while converting the string; that
// conversion runs once before the parses, outside the counted calls. The
// transcode modes instead convert the document's UTF-16 to UTF-8 REPEAT
// times, as the binding converts a string for each mode: plainly, or
// looking for the characters XML forbids on the way.
// bench/mode_cost.mjs runs it under callgrind in every mode and input kind.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "feed/parser/driver.h"
#include "platform/unicode/unicode.h"

namespace {

constexpr const char* kSource = "https://weaving.example.org/feed";

std::string readFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

// The UTF-16 form of `utf8`, which is well-formed.
std::u16string utf16Of(std::string_view utf8) {
  std::u16string units;
  units.reserve(utf8.size());  // never more units than bytes
  for (size_t pos = 0; pos < utf8.size();) {
    const char32_t cp = platform::unicode::decodeUtf8(utf8, pos);
    if (cp < 0x10000) {
      units.push_back(static_cast<char16_t>(cp));
    } else {
      units.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    }
  }
  return units;
}

// Whether the binding, converting `utf16` for a recovering parse, finds it
// free of the characters XML forbids.
bool noForbiddenCharacters(std::u16string_view utf16) {
  std::string out(utf16.size() * 3, '\0');
  bool forbidden = false;
  platform::unicode::utf16ToUtf8CheckingXml(utf16, out.data(), out.size(),
                                            forbidden);
  return !forbidden;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: mode_cost [transcode-]default|recover[-text] REPEAT "
                 "FILE...\n");
    return 2;
  }
  std::string_view mode = argv[1];
  constexpr std::string_view kText = "-text";
  constexpr std::string_view kTranscode = "transcode-";
  const bool transcode = mode.starts_with(kTranscode);
  if (transcode) mode.remove_prefix(kTranscode.size());
  const bool text = transcode || mode.ends_with(kText);
  if (text && !transcode) mode.remove_suffix(kText.size());
  if (mode != "default" && mode != "recover") {
    std::fprintf(stderr, "mode_cost: the mode is default or recover\n");
    return 2;
  }
  feed::parser::ParseOptions options;
  options.recover = mode == "recover";
  const long repeat = std::strtol(argv[2], nullptr, 10);
  int status = 0;
  for (int i = 3; i < argc; ++i) {
    const std::string doc = readFile(argv[i]);
    if (text && platform::unicode::validUtf8Length(doc) != doc.size()) {
      std::printf("%s: skipped, not UTF-8\n", argv[i]);
      continue;
    }
    if (transcode) {
      const std::u16string utf16 = utf16Of(doc);
      std::string out(utf16.size() * 3, '\0');
      size_t bytes = 0;
      bool forbidden = false;
      for (long n = 0; n < repeat; ++n) {
        bytes = (options.recover ? platform::unicode::utf16ToUtf8CheckingXml(
                                       utf16, out.data(), out.size(), forbidden)
                                 : platform::unicode::utf16ToUtf8(
                                       utf16, out.data(), out.size()))
                    .bytes;
      }
      std::printf("%s: %zu bytes%s\n", argv[i], bytes,
                  forbidden ? ", characters XML forbids" : "");
      continue;
    }
    if (text && options.recover) {
      options.textHasNoForbiddenCharacters =
          noForbiddenCharacters(utf16Of(doc));
    }
    size_t entries = 0;
    for (long n = 0; n < repeat; ++n) {
      auto result = text ? feed::parser::parseFeedText(doc, kSource, nullptr,
                                                       nullptr, options)
                         : feed::parser::parseFeed(doc, kSource, nullptr,
                                                   nullptr, options);
      if (!result) {
        std::fprintf(stderr, "%s: %s\n", argv[i],
                     result.error().message().c_str());
        status = 1;
        break;
      }
      entries = result.value().entries.size();
    }
    std::printf("%s: %zu entries\n", argv[i], entries);
  }
  return status;
}
