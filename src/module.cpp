// The addon entry: registers FeedType, parse, parseAsync, discoverFeeds and
// the FeedStream class. Both parse functions read their arguments, run the
// parser core and build the result the same way; parseAsync runs the parser
// core on the libuv thread pool.
#include <node_api.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "feed/parser/driver.h"
#include "src/abort_signal.h"
#include "src/arguments.h"
#include "src/binding_error.h"
#include "src/discovery.h"
#include "src/feed_stream.h"
#include "src/instance_data.h"
#include "src/models/convert.h"
#include "src/models/feed_type.h"
#include "src/parse_result.h"
#if !defined(__wasm__)
#include "platform/encoding/document.h"
#include "src/parted_parse.h"
#endif

namespace binding {
namespace {

// The arguments of parse and parseAsync as read on the JavaScript thread.
// A string document is copied into memory of the call's own; the bytes of a
// byte document are borrowed from the JavaScript value or copied (see
// ByteCopy).
struct ParseInput {
  Document document;
  std::optional<std::string> source;
  ParseOptions options;
  // The bytes are the UTF-8 text of a string document (see kUtf8Text).
  bool utf8Text = false;
};

struct CallArguments {
  napi_value content;
  napi_value source;
  napi_value options;
  bool utf8Text = false;
};

// The data of the WebAssembly build's parseUtf8 and parseAsyncUtf8: its
// loader hands a string document over as its UTF-8 bytes (TextEncoder, at
// native speed), because emnapi reads a string a character at a time in
// JavaScript. The bytes are then read as the string would be: as text,
// with no encoding detection.
constexpr char kUtf8Text = 0;

Result<CallArguments> readCallArguments(napi_env env, napi_callback_info info) {
  // Room for three arguments; a missing one reads as undefined.
  size_t argc = 3;
  napi_value argv[3];
  void* data = nullptr;
  napi_status status = napi_get_cb_info(env, info, &argc, argv, nullptr, &data);
  if (status != napi_ok) {
    return platform::Err(
        BindingError(status, "Failed to initialize napi function call."));
  }
  return CallArguments{argv[0], argv[1], argv[2], data == &kUtf8Text};
}

// The arguments up to the document's bytes: the document's kind, the
// source and the options (and for parseAsync the signal, checked). Every
// piece of caller code that a call can run (getters of the options and of
// the signal) runs while these are read, before the bytes are taken.
struct CheckedArguments {
  DocumentKind kind = DocumentKind::Text;
  std::optional<std::string> source;
  ParseOptions options;
  std::optional<napi_value> signal;
};

// Checks the document, then reads the source, then the options, then (when
// `withSignal`) the signal: with several wrong, the error is about the
// first.
Result<CheckedArguments> checkArguments(napi_env env, const CallArguments& args,
                                        bool withSignal) {
  auto kind = checkDocument(env, args.content);
  if (!kind) return platform::Err(std::move(kind).error());
  auto source = readOptionalString(env, args.source);
  if (!source) return platform::Err(std::move(source).error());
  auto options = readParseOptions(env, args.options);
  if (!options) return platform::Err(std::move(options).error());
  CheckedArguments checked{*kind, std::move(*source), std::move(*options), {}};
  if (withSignal) {
    auto signal = readAbortSignal(env, args.options);
    if (!signal) return platform::Err(std::move(signal).error());
    if (*signal) {
      if (auto going = checkNotAborted(env, **signal); !going) {
        return platform::Err(std::move(going).error());
      }
    }
    checked.signal = *signal;
  }
  return checked;
}

// Takes the document as the last step of reading the arguments. Between
// this and the end of the reading of borrowed bytes no JavaScript may run:
// a getter that resized, detached or transferred the buffer would leave the
// parser reading freed memory.
Result<ParseInput> takeInput(napi_env env, const CallArguments& args,
                             CheckedArguments&& checked, ByteCopy copy) {
  // A recovering parse of a string learns from its conversion whether the
  // text needs the reader's own search for characters XML forbids.
  auto document = readDocument(env, args.content, checked.kind, copy,
                               checked.options.recover);
  if (!document) return platform::Err(std::move(document).error());
  return ParseInput{std::move(*document), std::move(checked.source),
                    std::move(checked.options),
                    args.utf8Text && checked.kind == DocumentKind::Bytes};
}

// The reading of the document and its flattening for the builder, the part
// of the conversion that needs no JavaScript: each entry is encoded as soon
// as it is read. Touches no JavaScript value, so it runs on the libuv pool
// for parseAsync. A string document is released as soon as it is read,
// unless `cancel` was set: then the read stops early and fails, and the
// document is left for the caller to release.
Result<ReadFeed> readFeed(ParseInput& input,
                          const platform::CancelFlag* cancel = nullptr) {
  std::optional<std::string_view> source;
  if (input.source) source = *input.source;
  std::optional<std::string_view> contentType;
  if (input.options.contentType) contentType = *input.options.contentType;
  models::FeedEncoder encoder;
  std::vector<feed::parser::Warning> warnings;
  feed::parser::ParseOptions options = coreOptions(input.options, &warnings);
  options.textHasNoForbiddenCharacters =
      !input.document.isBytes && input.document.text.noForbiddenCharacters;
  auto parsed =
      input.document.isBytes && !input.utf8Text
          ? feed::parser::parseFeedBytes(input.document.bytes, source,
                                         contentType, &encoder, cancel, options)
          : feed::parser::parseFeedText(input.utf8Text
                                            ? input.document.bytes
                                            : input.document.text.view(),
                                        source, &encoder, cancel, options);
  if (!platform::cancelRequested(cancel)) input.document.release();
  if (!parsed) return platform::Err(readFailure(parsed.error()));
  ReadFeed read{encoder.finish(std::move(parsed).value()), std::nullopt};
  if (input.options.recover) read.warnings = std::move(warnings);
  return read;
}

#if !defined(__wasm__)
// The feed object of a large document read in parts on several threads,
// or nothing when it is to be read whole (see parseInParts). Bytes are
// decoded first as parseFeedBytes decodes them, which then reads the text
// as parseFeedText does. Once every part is read, the document (and its
// decoded text) is released, as readFeed releases it once read.
Result<std::optional<napi_value>> readInParts(napi_env env, ParseInput& input) {
  const bool decode = input.document.isBytes && !input.utf8Text;
  const std::string_view document = input.document.isBytes
                                        ? input.document.bytes
                                        : input.document.text.view();
  if (!mayReadInParts(input.options, document.size())) {
    return std::optional<napi_value>();
  }
  std::optional<std::string_view> source;
  if (input.source) source = *input.source;
  feed::parser::ParseOptions options = coreOptions(input.options, nullptr);
  options.textHasNoForbiddenCharacters =
      !input.document.isBytes && input.document.text.noForbiddenCharacters;
  if (!decode) {
    return parseInParts(env, document, source, input.options, options,
                        [&input] { input.document.release(); });
  }
  std::optional<platform::encoding::Encoding> transport;
  if (input.options.contentType) {
    transport =
        platform::encoding::encodingForContentType(*input.options.contentType);
  }
  std::string storage;
  return parseInParts(
      env, platform::encoding::decodeDocument(document, transport, storage),
      source, input.options, options, [&input, &storage] {
        input.document.release();
        std::string().swap(storage);
      });
}
#endif

Result<napi_value> parse(napi_env env, napi_callback_info info) {
  auto args = readCallArguments(env, info);
  if (!args) return platform::Err(std::move(args).error());
  auto checked = checkArguments(env, *args, false);
  if (!checked) return platform::Err(std::move(checked).error());
  auto input = takeInput(env, *args, std::move(*checked), ByteCopy::SharedOnly);
  if (!input) return platform::Err(std::move(input).error());
#if !defined(__wasm__)
  auto parted = readInParts(env, *input);
  if (!parted) return platform::Err(std::move(parted).error());
  if (*parted) return **parted;
#endif
  auto encoded = readFeed(*input);
  if (!encoded) return platform::Err(std::move(encoded).error());
  return finishFeed(env, std::move(*encoded));
}

napi_value parseCallback(napi_env env, napi_callback_info info) {
  auto result =
      failingOnOutOfMemory<napi_value>([&] { return parse(env, info); });
  if (!result) {
    throwError(env, result.error());
    return nullptr;
  }
  return *result;
}

// One parseAsync call in flight: what the pool thread reads and what the
// JavaScript thread settles the promise with. The bytes of a byte document
// are a copy of the call's own (ByteCopy::Always): a Buffer or ArrayBuffer
// could otherwise be changed, transferred to another thread or detached
// while the pool thread reads it.
//
// With a signal, a listener of its "abort" event sets `cancel`, which the
// pool thread's readers look at as they go, and takes work that has not
// started off the queue.
struct AsyncParse {
  napi_deferred deferred = nullptr;
  napi_async_work work = nullptr;
  napi_ref signal = nullptr;
  AbortListener* listener = nullptr;
  bool queued = false;
  platform::CancelFlag cancel{false};
  ParseInput input;
  Result<ReadFeed> feed = platform::Err(
      BindingError(napi_generic_failure, "The feed was not read"));
};

// Frees the job's copy of the document.
void releaseInput(AsyncParse& job) { job.input.document.release(); }

// The copy of the document of an aborted call that has settled, freed on
// the pool: the system takes about 3.5 ms to take back 34 MB, which would
// otherwise come between the abort and the rejection. (Any other call has
// freed it already, or frees it with the job.)
struct DocumentRelease {
  napi_async_work work = nullptr;
  Utf8Text text;
  std::unique_ptr<char[]> copy;
};

void releaseAbortedOnPool(napi_env env, AsyncParse& job) {
  if (!platform::cancelRequested(&job.cancel)) return;
  if (job.input.document.text.size == 0 && !job.input.document.copy) return;
  auto release = std::make_unique<DocumentRelease>();
  release->text = std::move(job.input.document.text);
  release->copy = std::move(job.input.document.copy);
  releaseInput(job);
  napi_value name;
  napi_status status =
      napi_create_string_utf8(env, "feedloom.release", NAPI_AUTO_LENGTH, &name);
  if (status == napi_ok) {
    status = napi_create_async_work(
        env, nullptr, name,
        [](napi_env /*env*/, void* data) {
          auto* taken = static_cast<DocumentRelease*>(data);
          taken->text.release();
          taken->copy.reset();
        },
        [](napi_env doneEnv, napi_status /*status*/, void* data) {
          std::unique_ptr<DocumentRelease> done(
              static_cast<DocumentRelease*>(data));
          napi_delete_async_work(doneEnv, done->work);
        },
        release.get(), &release->work);
  }
  if (status == napi_ok) {
    status = napi_queue_async_work(env, release->work);
    if (status != napi_ok) napi_delete_async_work(env, release->work);
  }
  // Else (the environment is going) it is freed here.
  if (status == napi_ok) release.release();
}

// The abort listener of a job, on the JavaScript thread: asks the pool
// thread to stop, or, when the work is still queued, cancels it, which
// libuv can do only before the work starts. The completion then rejects;
// the copy of the document goes at once, not when the queue reaches it.
[[maybe_unused]] void abortAsyncParse(napi_env env, void* data) {
  auto* job = static_cast<AsyncParse*>(data);
  job->cancel.store(true, std::memory_order_relaxed);
  if (job->queued && napi_cancel_async_work(env, job->work) == napi_ok) {
    releaseInput(*job);
  }
}

napi_value signalOf(napi_env env, const AsyncParse& job) {
  napi_value signal = nullptr;
  if (job.signal == nullptr ||
      napi_get_reference_value(env, job.signal, &signal) != napi_ok) {
    return nullptr;
  }
  return signal;
}

// Rejects with the value that `error` stands for, or with the JavaScript
// exception that is pending (a getter of the options that threw), which is
// taken so that it does not surface as an uncaught one. When even that fails
// (the environment is being torn down), the promise stays pending and goes with
// its environment.
void reject(napi_env env, napi_deferred deferred, const BindingError& error) {
  napi_value reason = nullptr;
  bool pending = false;
  if (napi_is_exception_pending(env, &pending) == napi_ok && pending) {
    if (napi_get_and_clear_last_exception(env, &reason) != napi_ok) return;
  } else {
    reason = errorValue(env, error);
  }
  if (reason == nullptr) return;
  napi_reject_deferred(env, deferred, reason);
}

// On a pool thread: reads the feed and flattens it for the builder.
void executeAsyncParse(napi_env /*env*/, void* data) {
  auto* job = static_cast<AsyncParse*>(data);
  job->feed = failingOnOutOfMemory<ReadFeed>([job]() -> Result<ReadFeed> {
    auto encoded = readFeed(job->input, &job->cancel);
    if (!platform::cancelRequested(&job->cancel)) releaseInput(*job);
    return encoded;
  });
}

// Once the signal has fired the call rejects with the AbortError, whether
// its work was cancelled in the queue, stopped early or finished reading;
// the conversion is skipped.
Result<napi_value> settleAsyncParse(napi_env env, napi_status status,
                                    AsyncParse& job) {
  if (job.signal != nullptr) {
    napi_value signal = signalOf(env, job);
    if (signal == nullptr) {
      return platform::Err(
          BindingError(napi_generic_failure, "Failed to find the signal"));
    }
    if (auto going = checkNotAborted(env, signal); !going) {
      return platform::Err(std::move(going).error());
    }
  }
  if (status != napi_ok) {
    return platform::Err(BindingError(status, "The parse was cancelled"));
  }
  if (!job.feed) return platform::Err(std::move(job.feed).error());
  return failingOnOutOfMemory<napi_value>(
      [&] { return finishFeed(env, std::move(*job.feed)); });
}

// Runs on the JavaScript thread once the pool thread is done, also while a
// worker's environment is torn down: then JavaScript cannot run any more,
// every Node-API call below may fail, and the job is released all the same.
void completeAsyncParse(napi_env env, napi_status status, void* data) {
  std::unique_ptr<AsyncParse> job(static_cast<AsyncParse*>(data));
  if (job->listener != nullptr) {
    removeAbortListener(env, signalOf(env, *job), job->listener);
  }
  auto outcome = settleAsyncParse(env, status, *job);
  if (outcome) {
    napi_resolve_deferred(env, job->deferred, *outcome);
  } else {
    reject(env, job->deferred, outcome.error());
  }
  releaseAbortedOnPool(env, *job);
  if (job->signal != nullptr) napi_delete_reference(env, job->signal);
  if (job->work != nullptr) napi_delete_async_work(env, job->work);
}

// Starts the work of one parseAsync call; `job` is released by the
// completion, or here when the work cannot be queued.
Status queueAsyncParse(napi_env env, std::unique_ptr<AsyncParse> job,
                       std::optional<napi_value> signal) {
#if defined(__wasm__)
  // WebAssembly here has no threads: the job runs now, on this thread, and
  // settles the promise before parseAsync returns; callers see it settle
  // on their next microtask, as they would a fast pool thread's. The
  // signal is checked as the job settles; nothing can fire it during.
  if (signal) {
    if (auto made = check(napi_create_reference(env, *signal, 1, &job->signal),
                          "Failed to keep the signal");
        !made) {
      return made;
    }
  }
  executeAsyncParse(env, job.get());
  completeAsyncParse(env, napi_ok, job.release());
  return platform::Unit{};
#else
  napi_value name;
  napi_status status = napi_create_string_utf8(env, "feedloom.parseAsync",
                                               NAPI_AUTO_LENGTH, &name);
  if (status == napi_ok) {
    status = napi_create_async_work(env, nullptr, name, executeAsyncParse,
                                    completeAsyncParse, job.get(), &job->work);
  }
  if (status != napi_ok) {
    return platform::Err(
        BindingError(status, "Failed to start reading the feed"));
  }
  Status started = platform::Unit{};
  if (signal) {
    started = check(napi_create_reference(env, *signal, 1, &job->signal),
                    "Failed to keep the signal");
    if (started) {
      auto listener =
          addAbortListener(env, *signal, abortAsyncParse, job.get());
      if (listener) {
        job->listener = *listener;
      } else {
        started = platform::Err(std::move(listener).error());
      }
    }
  }
  if (started) {
    started = check(napi_queue_async_work(env, job->work),
                    "Failed to start reading the feed");
  }
  if (!started) {
    if (job->listener != nullptr) {
      removeAbortListener(env, *signal, job->listener);
    }
    if (job->signal != nullptr) napi_delete_reference(env, job->signal);
    napi_delete_async_work(env, job->work);
    return started;
  }
  job->queued = true;
  // A signal that fired while its listener was being added (from code of
  // the caller's that addEventListener ran) cancels the work it could not
  // cancel then.
  if (job->cancel.load(std::memory_order_relaxed)) {
    abortAsyncParse(env, job.get());
  }
  job.release();
  return platform::Unit{};
#endif
}

// Reads the arguments, checks the signal and queues the work; any failure
// here rejects the promise, as one in the work does.
Status startAsyncParse(napi_env env, napi_callback_info info,
                       napi_deferred deferred) {
  auto args = readCallArguments(env, info);
  if (!args) return platform::Err(std::move(args).error());
  auto checked = checkArguments(env, *args, true);
  if (!checked) return platform::Err(std::move(checked).error());
  const std::optional<napi_value> signal = checked->signal;
  // The bytes are copied at once, as the last JavaScript-facing read.
  auto input = takeInput(env, *args, std::move(*checked), ByteCopy::Always);
  if (!input) return platform::Err(std::move(input).error());
  auto job = std::make_unique<AsyncParse>();
  job->deferred = deferred;
  job->input = std::move(*input);
  return queueAsyncParse(env, std::move(job), signal);
}

napi_value parseAsyncCallback(napi_env env, napi_callback_info info) {
  napi_deferred deferred;
  napi_value promise;
  napi_status status = napi_create_promise(env, &deferred, &promise);
  if (status != napi_ok) {
    throwError(env, BindingError(status, "Failed to create a promise"));
    return nullptr;
  }
  auto started = failingOnOutOfMemory<platform::Unit>(
      [&] { return startAsyncParse(env, info, deferred); });
  if (!started) reject(env, deferred, started.error());
  return promise;
}

napi_value discoverFeedsCallback(napi_env env, napi_callback_info info) {
  auto result = failingOnOutOfMemory<napi_value>(
      [&] { return discoverFeeds(env, info); });
  if (!result) {
    throwError(env, result.error());
    return nullptr;
  }
  return *result;
}

Status setExport(napi_env env, napi_value exports, const char* name,
                 napi_value value) {
  const napi_status status = napi_set_named_property(env, exports, name, value);
  if (status == napi_ok) return platform::Unit{};
  return platform::Err(BindingError(
      status, std::string("Failed to register export `") + name + "`"));
}

Result<napi_value> init(napi_env env, napi_value exports) {
  auto feedType = models::createFeedType(env);
  if (!feedType) return feedType;

  auto builder = models::compileBuilder(env);
  if (!builder) return builder;
  if (auto kept = createInstanceData(env, *builder); !kept) {
    return platform::Err(std::move(kept).error());
  }

  napi_value parseFunction;
  napi_status status = napi_create_function(env, "parse", 5, parseCallback,
                                            nullptr, &parseFunction);
  if (status != napi_ok) {
    return platform::Err(
        BindingError(status, "Failed to register function `parse`"));
  }
  napi_value parseAsyncFunction;
  status = napi_create_function(env, "parseAsync", 10, parseAsyncCallback,
                                nullptr, &parseAsyncFunction);
  if (status != napi_ok) {
    return platform::Err(
        BindingError(status, "Failed to register function `parseAsync`"));
  }
  auto feedStream = defineFeedStream(env);
  if (!feedStream) return feedStream;
  if (auto set = setExport(env, exports, "FeedStream", *feedStream); !set) {
    return platform::Err(std::move(set).error());
  }
  if (auto set = setExport(env, exports, "FeedType", *feedType); !set) {
    return platform::Err(std::move(set).error());
  }
  if (auto set = setExport(env, exports, "parse", parseFunction); !set) {
    return platform::Err(std::move(set).error());
  }
  if (auto set = setExport(env, exports, "parseAsync", parseAsyncFunction);
      !set) {
    return platform::Err(std::move(set).error());
  }
  napi_value discoverFunction;
  status =
      napi_create_function(env, "discoverFeeds", NAPI_AUTO_LENGTH,
                           discoverFeedsCallback, nullptr, &discoverFunction);
  if (status != napi_ok) {
    return platform::Err(
        BindingError(status, "Failed to register function `discoverFeeds`"));
  }
  if (auto set = setExport(env, exports, "discoverFeeds", discoverFunction);
      !set) {
    return platform::Err(std::move(set).error());
  }
#if !defined(__wasm__)
  // For the tests that force documents into parts: how many this
  // environment read so. Not there otherwise.
  if (forcedPartBytes()) {
    napi_value counter;
    status = napi_create_function(
        env, "partedReads", NAPI_AUTO_LENGTH,
        [](napi_env callEnv, napi_callback_info /*info*/) -> napi_value {
          napi_value count = nullptr;
          napi_create_double(callEnv, static_cast<double>(partedReads(callEnv)),
                             &count);
          return count;
        },
        nullptr, &counter);
    if (status != napi_ok) {
      return platform::Err(
          BindingError(status, "Failed to register function `partedReads`"));
    }
    if (auto set = setExport(env, exports, "partedReads", counter); !set) {
      return platform::Err(std::move(set).error());
    }
  }
#endif
#if defined(__wasm__)
  for (auto [name, callback] :
       {std::pair<const char*, napi_callback>{"parseUtf8", parseCallback},
        std::pair<const char*, napi_callback>{"parseAsyncUtf8",
                                              parseAsyncCallback}}) {
    napi_value function;
    status = napi_create_function(env, name, NAPI_AUTO_LENGTH, callback,
                                  const_cast<char*>(&kUtf8Text), &function);
    if (status != napi_ok) {
      return platform::Err(BindingError(
          status, std::string("Failed to register function `") + name + "`"));
    }
    if (auto set = setExport(env, exports, name, function); !set) {
      return platform::Err(std::move(set).error());
    }
  }
#endif
  return exports;
}

}  // namespace
}  // namespace binding

// The Node-API module entry, the addon's only exported symbol. Registering
// through this symbol (not napi_module_register) makes the addon loadable in
// every environment of a process, each getting its own exports.
extern "C" __attribute__((visibility("default"))) napi_value
napi_register_module_v1(napi_env env, napi_value exports) {
  auto result = binding::init(env, exports);
  if (!result) {
    binding::throwError(env, result.error());
    return nullptr;
  }
  return *result;
}

#if defined(__wasm__)
// The WebAssembly build's module entry, under the name that emnapi's loader
// looks for.
extern "C" __attribute__((visibility("default"))) napi_value
napi_register_wasm_v1(napi_env env, napi_value exports) {
  return napi_register_module_v1(env, exports);
}
#endif
