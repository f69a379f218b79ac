// The read of a large document in parts on several threads.
#include "src/parted_parse.h"

#include <algorithm>
#include <cstdlib>
#include <new>  // std::bad_alloc
#include <string>
#include <utility>
#include <vector>

#include "feed/parser/document_parts.h"
#include "src/instance_data.h"
#include "src/models/convert.h"
#include "src/models/encoder.h"
#include "src/part_reader.h"
#include "src/thread_pool.h"

namespace binding {

std::optional<size_t> forcedPartBytes() {
  static const std::optional<size_t> forced = []() -> std::optional<size_t> {
    const char* value = std::getenv("FEEDLOOM_TEST_PART_BYTES");
    if (value == nullptr || *value == '\0') return std::nullopt;
    char* end = nullptr;
    const unsigned long long bytes = std::strtoull(value, &end, 10);
    if (*end != '\0' || bytes == 0) return std::nullopt;
    return static_cast<size_t>(bytes);
  }();
  return forced;
}

namespace {

// Reads the entries of part `index` into an encoding of their own. On a
// pool thread memory that runs out fails the part, and the whole read
// that follows on the calling thread gives the error.
bool readEncodedPart(const feed::parser::DocumentParts& parts, size_t index,
                     models::EncodedFeed& out,
                     const platform::CancelFlag* cancel) {
#if defined(__cpp_exceptions)
  try {
#endif
    models::EntryBatchEncoder encoder;
    if (!parts.readPart(index, encoder, cancel)) return false;
    out = encoder.finish();
    return true;
#if defined(__cpp_exceptions)
  } catch (const std::bad_alloc&) {
    return false;
  }
#endif
}

// Builds the entries of every part into one array, in order, then the
// feed around it; nothing when a part failed.
Result<std::optional<napi_value>> buildParts(
    napi_env env, const feed::parser::DocumentParts& parts, size_t threads,
    bool recover, const std::function<void()>& textRead) {
  auto builder = builderOf(env);
  if (!builder) return platform::Err(std::move(builder).error());
  auto entries = models::createEntryArray(env, *builder);
  if (!entries) return platform::Err(std::move(entries).error());
  ThreadPool& pool = ThreadPool::shared();
  const size_t helpers = std::min({threads - 1, pool.size(), parts.size() - 1});
  {
    // Two parts per thread may wait encoded: one being built, one ready.
    PartReader reader(pool, parts.size(), helpers, 2 * threads,
                      [&parts](size_t index, models::EncodedFeed& out,
                               const platform::CancelFlag* cancel) {
                        return readEncodedPart(parts, index, out, cancel);
                      });
    bool released = false;
    for (size_t i = 0; i < parts.size(); ++i) {
      auto part = reader.take(i);
      if (!part) return std::optional<napi_value>();
      // The pool's threads are often done reading long before the last
      // part is built: from then on nothing reads the text.
      if (!released && reader.allRead()) {
        textRead();
        released = true;
      }
      if (auto built = models::appendEncodedEntries(env, *builder,
                                                    std::move(*part), *entries);
          !built) {
        return platform::Err(std::move(built).error());
      }
    }
  }
  auto feed = models::convertEncodedFeed(
      env, *builder, models::encodeFeed(parts.feed()), *entries);
  if (!feed) return platform::Err(std::move(feed).error());
  if (recover) {
    if (auto defined = models::defineWarnings(env, *feed, {}); !defined) {
      return platform::Err(std::move(defined).error());
    }
  }
  countPartedRead(env);
  return std::optional<napi_value>(*feed);
}

// The size of the parts: a document of a few parts of 128 KiB reads
// faster than one of more, smaller parts (each is read in its context,
// and handed over), and one of parts above 256 KiB waits longer for its
// first parts.
feed::parser::PartSizes partSizesFor(size_t bytes) {
  feed::parser::PartSizes sizes;
  sizes.partBytes =
      std::clamp(bytes / 12, size_t{128} << 10, size_t{256} << 10);
  return sizes;
}

}  // namespace

bool mayReadInParts(const ParseOptions& options, size_t bytes) {
  return options.threads != 1U &&
         (bytes >= kPartedReadBytes || forcedPartBytes().has_value());
}

Result<std::optional<napi_value>> parseInParts(
    napi_env env, std::string_view text, std::optional<std::string_view> source,
    const ParseOptions& options, const feed::parser::ParseOptions& core,
    const std::function<void()>& textRead) {
  if (!mayReadInParts(options, text.size())) return std::optional<napi_value>();
  const std::optional<size_t> forced = forcedPartBytes();
  // The pool starts here, on the first document large enough.
  const size_t most = ThreadPool::shared().size() + 1;
  const size_t threads =
      options.threads ? std::min<size_t>(*options.threads, most) : most;
  if (threads < 2) return std::optional<napi_value>();
  feed::parser::PartSizes sizes = partSizesFor(text.size());
  if (forced) {
    sizes.partBytes = *forced;
    sizes.firstPartBytes = *forced;
  }
  feed::parser::ParseOptions cutOptions = core;
  cutOptions.warnings = nullptr;
  auto parts =
      feed::parser::DocumentParts::cut(text, source, cutOptions, sizes);
  if (!parts) return std::optional<napi_value>();
  return buildParts(env, *parts, threads, options.recover, textRead);
}

}  // namespace binding
