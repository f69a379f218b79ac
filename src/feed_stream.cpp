// The native class FeedStream over the parser core's FeedStream.
#include "src/feed_stream.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "feed/model/entry_sink.h"
#include "feed/model/feed.h"
#include "feed/parser/feed_stream.h"
#include "src/arguments.h"
#include "src/models/encoder.h"
#include "src/parse_result.h"

namespace binding {
namespace {

// The entries a piece completes, each encoded as parse encodes its entries
// as soon as the core hands it over (so the model holds one entry at a
// time), and built together once the piece is read: one call into the
// builder serves them all. The core has given them their `updated`.
class EntryBatch final : public feed::model::EntrySink {
 public:
  void take(feed::model::Entry&& entry) override {
    ++count;
    encoder.take(std::move(entry));
  }
  models::FeedEncoder encoder;
  size_t count = 0;
};

// What one JavaScript FeedStream object holds.
struct NativeFeedStream {
  std::optional<std::string> source;
  ParseOptions options;
  // Made at the first piece, which tells whether the document comes as
  // bytes or as text; released once the read has ended, failed or been
  // closed.
  std::unique_ptr<feed::parser::FeedStream> core;
  bool bytes = true;
  bool ended = false;
  bool closed = false;
  // The failure of the read, thrown by every call after it.
  std::optional<BindingError> failure;
  // The feed's own fields, from the end of the document until feed().
  std::optional<ReadFeed> feed;

  void start(bool asBytes) {
    feed::parser::FeedStreamOptions made;
    made.source = source;
    made.bytes = asBytes;
    made.contentType = options.contentType;
    made.parse = coreOptions(options, nullptr);
    core = std::make_unique<feed::parser::FeedStream>(std::move(made));
    bytes = asBytes;
  }
};

struct MethodCall {
  napi_value argument;  // the first, undefined when missing
  NativeFeedStream* stream;
};

constexpr const char* kClosed = "The feed stream is closed";

// The first argument of a method call and the stream behind `this`, which
// for a `read` is checked to be usable for another read.
Result<MethodCall> readMethodCall(napi_env env, napi_callback_info info,
                                  bool read) {
  size_t argc = 1;
  napi_value argument = nullptr;
  napi_value self = nullptr;
  napi_status status =
      napi_get_cb_info(env, info, &argc, &argument, &self, nullptr);
  if (status == napi_ok && argc == 0) {
    status = napi_get_undefined(env, &argument);
  }
  if (status != napi_ok) {
    return platform::Err(
        BindingError(status, "Failed to initialize napi function call."));
  }
  void* data = nullptr;
  status = napi_unwrap(env, self, &data);
  if (status != napi_ok || data == nullptr) {
    return platform::Err(BindingError(
        napi_invalid_arg, "Failed to read the feed stream: not a FeedStream"));
  }
  auto* stream = static_cast<NativeFeedStream*>(data);
  if (read && stream->closed) {
    return platform::Err(BindingError(napi_generic_failure, kClosed));
  }
  if (read && stream->failure) return platform::Err(*stream->failure);
  return MethodCall{argument, stream};
}

// The entry objects of `batch`, built as parse builds them: as the entries
// of a feed of their own, whose object is dropped. Its format takes no part:
// an Atom feed gives its entries nothing of its own.
Result<napi_value> entryObjects(napi_env env, EntryBatch&& batch) {
  napi_value array;
  if (batch.count == 0) {
    if (auto made = check(napi_create_array(env, &array),
                          "Failed to create napi Array");
        !made) {
      return platform::Err(std::move(made).error());
    }
    return array;
  }
  ReadFeed read{
      batch.encoder.finish(feed::model::Feed(feed::model::FeedType::Atom)),
      std::nullopt};
  auto feed = finishFeed(env, std::move(read));
  if (!feed) return feed;
  const napi_status status =
      napi_get_named_property(env, *feed, "entries", &array);
  if (status != napi_ok) {
    return platform::Err(
        BindingError(status, "Failed to read the entries of the feed"));
  }
  return array;
}

// Hands out the entries of one call after the core's `read`: a failure is
// kept for the calls after it, and thrown now unless entries came before
// it.
Result<napi_value> deliver(napi_env env, NativeFeedStream& stream,
                           EntryBatch&& batch, Status read) {
  if (!read) {
    stream.failure = std::move(read).error();
    stream.core.reset();
    stream.feed.reset();
    if (batch.count == 0) return platform::Err(*stream.failure);
  }
  return failingOnOutOfMemory<napi_value>(
      [&] { return entryObjects(env, std::move(batch)); });
}

// write(chunk), and under WebAssembly writeUtf8(bytes), whose bytes are the
// UTF-8 text of a string chunk (see kUtf8Text in module.cpp).
Result<napi_value> write(napi_env env, napi_callback_info info, bool utf8Text) {
  auto call = readMethodCall(env, info, true);
  if (!call) return platform::Err(std::move(call).error());
  NativeFeedStream& s = *call->stream;
  if (s.ended) {
    return platform::Err(BindingError(
        napi_generic_failure, "The feed stream has ended: write after end"));
  }
  auto kind = checkDocument(env, call->argument);
  if (!kind) return platform::Err(std::move(kind).error());
  const bool bytes = *kind == DocumentKind::Bytes && !utf8Text;
  if (!s.core) {
    s.start(bytes);
  } else if (s.bytes != bytes) {
    return platform::Err(
        BindingError(napi_invalid_arg,
                     "A feed stream takes either strings or bytes, not both"));
  }
  // No JavaScript runs from taking the bytes until the core has read them:
  // it copies what it keeps of a piece before write returns.
  auto document =
      readDocument(env, call->argument, *kind, ByteCopy::SharedOnly);
  if (!document) return platform::Err(std::move(document).error());
  const std::string_view piece =
      document->isBytes ? document->bytes : document->text.view();
  EntryBatch batch;
  Status read = failingOnOutOfMemory<platform::Unit>([&]() -> Status {
    auto written = s.core->write(piece, batch);
    if (!written) return platform::Err(readFailure(written.error()));
    return platform::Unit{};
  });
  document->release();
  return deliver(env, s, std::move(batch), std::move(read));
}

// end(): the core's end of the document; the feed's own fields are kept,
// encoded, for feed().
Result<napi_value> end(napi_env env, napi_callback_info info) {
  auto call = readMethodCall(env, info, true);
  if (!call) return platform::Err(std::move(call).error());
  NativeFeedStream& s = *call->stream;
  if (s.ended) {
    return platform::Err(
        BindingError(napi_generic_failure, "The feed stream has ended"));
  }
  // A stream that was given nothing reads an empty byte document.
  if (!s.core) s.start(true);
  s.ended = true;
  EntryBatch batch;
  Status read = failingOnOutOfMemory<platform::Unit>([&]() -> Status {
    std::vector<feed::parser::Warning> warnings;
    auto finished =
        s.core->finish(batch, s.options.recover ? &warnings : nullptr);
    if (!finished) return platform::Err(readFailure(finished.error()));
    ReadFeed kept{models::encodeFeed(*finished), std::nullopt};
    if (s.options.recover) kept.warnings = std::move(warnings);
    s.feed = std::move(kept);
    return platform::Unit{};
  });
  s.core.reset();
  return deliver(env, s, std::move(batch), std::move(read));
}

Result<napi_value> feedOf(napi_env env, napi_callback_info info) {
  auto call = readMethodCall(env, info, true);
  if (!call) return platform::Err(std::move(call).error());
  NativeFeedStream& s = *call->stream;
  if (!s.feed) {
    return platform::Err(BindingError(
        napi_generic_failure,
        s.ended ? "The feed of the stream was given already"
                : "The feed stream has not ended: call end() first"));
  }
  ReadFeed read = std::move(*s.feed);
  s.feed.reset();
  return finishFeed(env, std::move(read));
}

Result<napi_value> failure(napi_env env, napi_callback_info info) {
  auto call = readMethodCall(env, info, false);
  if (!call) return platform::Err(std::move(call).error());
  napi_value result = nullptr;
  if (call->stream->failure) {
    result = errorValue(env, *call->stream->failure);
  } else if (napi_get_undefined(env, &result) != napi_ok) {
    result = nullptr;
  }
  if (result == nullptr) {
    return platform::Err(
        BindingError(napi_generic_failure, "Failed to create an error"));
  }
  return result;
}

Result<napi_value> close(napi_env env, napi_callback_info info) {
  auto call = readMethodCall(env, info, false);
  if (!call) return platform::Err(std::move(call).error());
  NativeFeedStream& s = *call->stream;
  s.closed = true;
  s.core.reset();
  s.feed.reset();
  napi_value result;
  if (auto got =
          check(napi_get_undefined(env, &result), "Failed to get `undefined`");
      !got) {
    return platform::Err(std::move(got).error());
  }
  return result;
}

Result<napi_value> construct(napi_env env, napi_callback_info info) {
  size_t argc = 2;
  napi_value argv[2];
  napi_value self;
  napi_status status = napi_get_cb_info(env, info, &argc, argv, &self, nullptr);
  if (status != napi_ok) {
    return platform::Err(
        BindingError(status, "Failed to initialize napi function call."));
  }
  napi_value target = nullptr;
  status = napi_get_new_target(env, info, &target);
  if (status != napi_ok || target == nullptr) {
    return platform::Err(BindingError(
        napi_generic_failure, "Class constructor FeedStream needs `new`"));
  }
  for (size_t i = argc; i < 2; ++i) {
    if (auto got = check(napi_get_undefined(env, &argv[i]),
                         "Failed to get `undefined`");
        !got) {
      return platform::Err(std::move(got).error());
    }
  }
  auto source = readOptionalString(env, argv[0]);
  if (!source) return platform::Err(std::move(source).error());
  auto options = readParseOptions(env, argv[1]);
  if (!options) return platform::Err(std::move(options).error());
  auto stream = std::make_unique<NativeFeedStream>();
  stream->source = std::move(*source);
  stream->options = std::move(*options);
  status = napi_wrap(
      env, self, stream.get(),
      [](napi_env /*env*/, void* data, void* /*hint*/) {
        delete static_cast<NativeFeedStream*>(data);
      },
      nullptr, nullptr);
  if (status != napi_ok) {
    return platform::Err(BindingError(status, "Failed to make a FeedStream"));
  }
  stream.release();
  return self;
}

using Method = Result<napi_value> (*)(napi_env, napi_callback_info);

template <Method method>
napi_value callback(napi_env env, napi_callback_info info) {
  auto result =
      failingOnOutOfMemory<napi_value>([&] { return method(env, info); });
  if (!result) {
    throwError(env, result.error());
    return nullptr;
  }
  return *result;
}

Result<napi_value> writeChunk(napi_env env, napi_callback_info info) {
  return write(env, info, false);
}

[[maybe_unused]] Result<napi_value> writeUtf8(napi_env env,
                                              napi_callback_info info) {
  return write(env, info, true);
}

napi_property_descriptor method(const char* name, napi_callback call) {
  return {name,   nullptr, call, nullptr, nullptr, nullptr, napi_default_method,
          nullptr};
}

}  // namespace

Result<napi_value> defineFeedStream(napi_env env) {
  const napi_property_descriptor methods[] = {
    method("write", callback<writeChunk>),
    method("end", callback<end>),
    method("feed", callback<feedOf>),
    method("failure", callback<failure>),
    method("close", callback<close>),
#if defined(__wasm__)
    method("writeUtf8", callback<writeUtf8>),
#endif
  };
  napi_value constructor;
  const napi_status status = napi_define_class(
      env, "FeedStream", NAPI_AUTO_LENGTH, callback<construct>, nullptr,
      std::size(methods), methods, &constructor);
  if (status != napi_ok) {
    return platform::Err(
        BindingError(status, "Failed to register class `FeedStream`"));
  }
  return constructor;
}

}  // namespace binding
