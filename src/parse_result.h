// What parse, parseAsync and a feed stream share around the parser core:
// the core's options made from parse's, the error a failed read throws, the
// feed object built from an encoded feed, and the error for memory that
// runs out.
#pragma once

#include <node_api.h>

#include <new>  // std::bad_alloc
#include <optional>
#include <vector>

#include "feed/parser/driver.h"
#include "src/arguments.h"
#include "src/binding_error.h"
#include "src/models/encoder.h"

namespace binding {

// The core's options for `options`: recovering, the HTML rewriting (URLs
// inside HTML resolved by default when sanitizing), and the warnings of a
// recovering read going to `warnings`.
feed::parser::ParseOptions coreOptions(
    const ParseOptions& options, std::vector<feed::parser::Warning>* warnings);

// The error a failed read throws: the core's message, with the line and
// column of the fault when it has them.
BindingError readFailure(const feed::parser::FeedError& error);

// A feed read and encoded, with the repairs of a recovering read.
struct ReadFeed {
  models::EncodedFeed encoded;
  std::optional<std::vector<feed::parser::Warning>> warnings;
};

// The feed object of a read and encoded feed, on the JavaScript thread. A
// recovering read's warnings are defined last, once the builder has made
// the feed.
Result<napi_value> finishFeed(napi_env env, ReadFeed&& read);

// Runs `step`, a part of a call that allocates for the document. A huge but
// honest document on a small machine may exhaust memory, and that must be a
// JavaScript error instead of std::terminate ending the process. The core
// never throws or catches, but it is compiled with exceptions like the rest
// of the addon, so std::bad_alloc unwinds through its frames and their
// destructors free what each held: after the error the process holds what
// it held before the call.
template <typename T, typename Step>
Result<T> failingOnOutOfMemory(Step&& step) {
#if defined(__cpp_exceptions)
  try {
    return step();
  } catch (const std::bad_alloc&) {
    return platform::Err(BindingError(
        napi_generic_failure, "document too large to read: out of memory"));
  }
#else
  // WebAssembly without exceptions: a failed allocation traps, and the
  // loader starts a new instance for the next call.
  return step();
#endif
}

}  // namespace binding
