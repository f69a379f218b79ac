// The read of a large document on several threads: cut into parts whose
// entries are read and encoded on the process's thread pool while the
// JavaScript thread builds the objects of the parts already encoded, in
// document order, into one array of entries, and then the feed around it.
// The result is the one the read of the whole document on one thread gives.
#pragma once

#include <node_api.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

#include "feed/parser/driver.h"
#include "src/arguments.h"
#include "src/binding_error.h"

namespace binding {

// Documents smaller than this are read whole on the calling thread: below
// it, handing parts to other threads saves a tenth of the wall time or
// less, for a third more CPU time (generated RSS 2.0 and Atom feeds of
// 0.3 to 1 MB, bench/threads.mjs).
inline constexpr size_t kPartedReadBytes = size_t{512} << 10;

// Whether a document of `bytes` bytes may be read in parts with
// `options`: not with one thread asked for, nor when it is small.
// (Whether it is then cut is for parseInParts to find out.)
bool mayReadInParts(const ParseOptions& options, size_t bytes);

// The feed object of `text` (UTF-8, as parseFeedText reads it with
// `source` and `core`), read in parts with up to options.threads threads
// (default: the pool's and the caller's); nothing when the document is to
// be read whole instead: one thread asked for, a document too small, one
// that cannot be cut (a JSON Feed read when recovering among them), or a
// part that did not read as in the whole document (whose read then gives
// the failure or the repairs). Fails only
// when the JavaScript engine refuses a value. A recovering read's warnings are
// defined, empty: a document is read in parts only when nothing in it
// needs a repair.
//
// `textRead` is called once every part has been read, while the objects
// of the last parts are still to be built: `text` is not read after it,
// and the caller may free it then, so that a large document's text is not
// held beside all of its objects. It is not called when the document is
// to be read whole instead.
Result<std::optional<napi_value>> parseInParts(
    napi_env env, std::string_view text, std::optional<std::string_view> source,
    const ParseOptions& options, const feed::parser::ParseOptions& core,
    const std::function<void()>& textRead);

// Set, the part size that the tests force with FEEDLOOM_TEST_PART_BYTES
// (read once), for which every document is cut whatever its size.
std::optional<size_t> forcedPartBytes();

}  // namespace binding
