// Differential test against Node.js's own URL class: generated inputs, each
// parsed alone and against a base, must agree on success and on href.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/url/idna.h"
#include "platform/url/url.h"

namespace platform::url {
namespace {

constexpr const char* kSeed = "20261220";
constexpr const char* kCount = "100000";

// Reverses the "\xx" escaping of url_cases.mjs; "!" stands for a failure.
std::optional<std::string> unescape(std::string_view field) {
  if (field == "!") return std::nullopt;
  std::string out;
  out.reserve(field.size());
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 2 < field.size()) {
      out += static_cast<char>(
          std::stoi(std::string(field.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += field[i];
    }
  }
  return out;
}

std::string replaceAll(std::string s, std::string_view from,
                       std::string_view to) {
  for (size_t at = s.find(from); at != std::string::npos;
       at = s.find(from, at + to.size())) {
    s.replace(at, from.size(), to);
  }
  return s;
}

std::u32string asciiToU32(std::string_view s) {
  return std::u32string(s.begin(), s.end());
}

// Node 20's URL (ada 2.9.2) predates some changes to the URL Standard and
// has one resolution bug. Each known difference is one class; a
// disagreement that no class explains is a fault in our parser.
enum class Deviation {
  None,
  // The path percent-encode set now holds '^'; Node leaves it as is.
  CaretInPath,
  // A space before '?' or '#' in an opaque path is now "%20"; Node keeps it.
  OpaquePathSpace,
  // ASCII domains are now lower-cased without ToASCII; Node still runs
  // ToASCII on any domain with an "xn--" label and fails on bad Punycode.
  AsciiXnLabel,
  // Node resolves a relative input holding '#' against a base with an
  // opaque path ("../a#x" against "data:text/plain,hi" gives
  // "data:text/a#x"); the no-scheme state fails unless the input starts
  // with '#'.
  OpaqueBaseFragment,
  // A non-special URL whose last ".." segment empties the path now gets
  // the path "/" ("foo://h/a/.." gives "foo://h/"); Node leaves it empty.
  NonSpecialDotDotPath,
  // Node does not apply the RFC 5893 Bidi rule (CheckBidi) to domains:
  // "a\u0628.com" mixes an LTR label with an Arabic letter and fails.
  NoBidiRule,
  // Resolving "" or "#x" keeps the base's query even when it is empty
  // ("#x" against "sc:/p?" gives "sc:/p?#x"); Node drops the '?'.
  EmptyBaseQuery,
  // In file URLs, ".." removes a first segment like "a:b" (only a lone
  // drive letter "a:" stays); Node keeps any first segment that starts
  // with a letter and ':'.
  DriveLetterPrefix,
};

const char* name(Deviation d) {
  switch (d) {
    case Deviation::None:
      return "none";
    case Deviation::CaretInPath:
      return "caret-in-path";
    case Deviation::OpaquePathSpace:
      return "opaque-path-space";
    case Deviation::AsciiXnLabel:
      return "ascii-xn-label";
    case Deviation::OpaqueBaseFragment:
      return "opaque-base-fragment";
    case Deviation::NonSpecialDotDotPath:
      return "non-special-dot-dot-path";
    case Deviation::NoBidiRule:
      return "no-bidi-rule";
    case Deviation::EmptyBaseQuery:
      return "empty-base-query";
    case Deviation::DriveLetterPrefix:
      return "drive-letter-prefix";
  }
  return "?";
}

// True when `host` is an ASCII domain with an "xn--" label that ToASCII
// rejects, the inputs that Node fails and the Standard accepts.
bool isRejectedXnDomain(std::string_view host) {
  if (host.empty() || host[0] == '[') return false;
  bool xn = false;
  for (size_t start = 0; start <= host.size();) {
    size_t dot = host.find('.', start);
    if (dot == std::string_view::npos) dot = host.size();
    if (host.substr(start, 4) == "xn--") xn = true;
    start = dot + 1;
  }
  std::string ascii;
  return xn && !idna::toAscii(asciiToU32(host), ascii);
}

// True when Node's `host` holds labels that ToASCII accepts only without
// the Bidi rule.
bool failsOnlyBidi(std::string_view host) {
  std::string strict, lax;
  std::u32string text = asciiToU32(host);
  return !idna::toAscii(text, strict) && idna::toAscii(text, lax, false) &&
         lax == host;
}

bool hasCaret(std::string_view input, const Url* base) {
  return input.find('^') != std::string_view::npos ||
         (base != nullptr && base->href().find("%5E") != std::string::npos);
}

Deviation classify(std::string_view input, const Url* base,
                   const std::optional<Url>& ours,
                   const std::optional<std::string>& node,
                   std::optional<UrlError> error) {
  if (ours && !node && isRejectedXnDomain(ours->host())) {
    return Deviation::AsciiXnLabel;
  }
  if (!ours && node && error == UrlError::InvalidInternationalDomainName) {
    Result<Url, UrlError> nodeUrl = parse(*node);
    if (nodeUrl && failsOnlyBidi(nodeUrl->host())) return Deviation::NoBidiRule;
  }
  if (!ours && node && base != nullptr && base->hasOpaquePath() &&
      input.find('#') != std::string_view::npos) {
    return Deviation::OpaqueBaseFragment;
  }
  if (ours && node) {
    // Node's empty-query and caret differences can meet in one URL.
    bool emptyQuery = base != nullptr && base->hasQuery() &&
                      base->query().empty() && ours->hasQuery() &&
                      ours->query().empty();
    bool caret = hasCaret(input, base);
    for (bool dropQuery : {false, true}) {
      if (dropQuery && !emptyQuery) break;
      if (!dropQuery && !caret) continue;
      std::string a = ours->href();
      if (dropQuery) {
        a.erase(
            static_cast<size_t>(ours->query().data() - ours->href().data()) - 1,
            1);
      }
      std::string b = *node;
      if (caret) {
        a = replaceAll(a, "%5E", "^");
        b = replaceAll(b, "%5E", "^");
      }
      if (a == b) {
        return dropQuery ? Deviation::EmptyBaseQuery : Deviation::CaretInPath;
      }
    }
    if (ours->scheme() == "file") {
      Result<Url, UrlError> nodeUrl = parse(*node);
      std::string_view p = nodeUrl ? nodeUrl->pathname() : "";
      size_t next = p.find('/', 1);
      if (p.size() > 3 && std::isalpha(static_cast<unsigned char>(p[1])) &&
          p[2] == ':' && next != 3 &&
          ours->pathname() == (next == std::string_view::npos
                                   ? std::string_view("/")
                                   : p.substr(next))) {
        return Deviation::DriveLetterPrefix;
      }
    }
    if (!ours->isSpecial() && ours->pathname() == "/") {
      std::string emptied = ours->href();
      emptied.erase(
          static_cast<size_t>(ours->pathname().data() - ours->href().data()),
          1);
      if (emptied == *node) return Deviation::NonSpecialDotDotPath;
    }
    if (ours->hasOpaquePath()) {
      std::string spaced =
          replaceAll(replaceAll(ours->href(), "%20?", " ?"), "%20#", " #");
      if (spaced == *node ||
          replaceAll(spaced, "%5E", "^") == replaceAll(*node, "%5E", "^")) {
        return Deviation::OpaquePathSpace;
      }
    }
  }
  return Deviation::None;
}

std::optional<std::string> readLine(FILE* f) {
  std::string line;
  int c;
  while ((c = std::fgetc(f)) != EOF && c != '\n') line += static_cast<char>(c);
  if (c == EOF && line.empty()) return std::nullopt;
  return line;
}

TEST(UrlDifferential, AgreesWithNode) {
  FILE* probe = popen("node --version 2>/dev/null", "r");
  std::optional<std::string> version = probe ? readLine(probe) : std::nullopt;
  if (probe) pclose(probe);
  if (!version || version->empty() || (*version)[0] != 'v') {
    GTEST_SKIP() << "node not found on PATH; differential test skipped";
  }
  std::string command = std::string("node ") + FEED_SOURCE_DIR +
                        "/platform/url/tools/url_cases.mjs " + kSeed + " " +
                        kCount;
  FILE* cases = popen(command.c_str(), "r");
  ASSERT_NE(cases, nullptr);

  size_t total = 0, failures = 0;
  std::map<Deviation, size_t> counts;
  std::vector<std::string> unexplained;
  auto compare = [&](const std::string& input, const Url* base,
                     const std::optional<std::string>& node) {
    ++total;
    Result<Url, UrlError> r = parse(input, base);
    std::optional<Url> ours;
    std::optional<UrlError> error;
    if (r) {
      ours = std::move(r).value();
    } else {
      error = r.error();
    }
    if (!node) ++failures;
    bool agree = ours.has_value() == node.has_value() &&
                 (!ours || ours->href() == *node);
    if (agree) return;
    Deviation d = classify(input, base, ours, node, error);
    ++counts[d];
    if (d == Deviation::None && unexplained.size() < 40) {
      unexplained.push_back("input [" + input + "] base [" +
                            (base ? base->href() : "") + "] ours [" +
                            (ours ? ours->href() : "failure") + "] node [" +
                            (node ? *node : "failure") + "]");
    }
  };
  while (std::optional<std::string> line = readLine(cases)) {
    std::vector<std::string_view> fields;
    std::string_view rest = *line;
    for (size_t sp; (sp = rest.find(' ')) != std::string_view::npos;) {
      fields.push_back(rest.substr(0, sp));
      rest = rest.substr(sp + 1);
    }
    fields.push_back(rest);
    ASSERT_EQ(fields.size(), 4u) << *line;
    std::string input = *unescape(fields[0]);
    std::string baseText = *unescape(fields[1]);
    Result<Url, UrlError> base = parse(baseText);
    ASSERT_TRUE(base.ok()) << "base Node accepts: " << baseText;
    compare(input, nullptr, unescape(fields[2]));
    compare(input, &base.value(), unescape(fields[3]));
  }
  int status = pclose(cases);
  ASSERT_EQ(status, 0) << command;
  ASSERT_EQ(total, 2 * std::stoul(kCount));

  size_t disagreements = 0;
  std::string summary;
  for (const auto& [d, n] : counts) {
    disagreements += n;
    summary += std::string(" ") + name(d) + "=" + std::to_string(n);
  }
  std::printf(
      "differential: %zu parses (%zu failures in Node), %zu "
      "disagreements:%s\n",
      total, failures, disagreements, summary.c_str());
  for (const std::string& u : unexplained) ADD_FAILURE() << u;
  EXPECT_EQ(counts[Deviation::None], 0u);
}

}  // namespace
}  // namespace platform::url
