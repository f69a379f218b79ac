// What parse, parseAsync and a feed stream share around the parser core.
#include "src/parse_result.h"

#include <utility>

#include "src/instance_data.h"
#include "src/models/convert.h"

namespace binding {

// Carries settings into the parser core and brings its outcome back, either as a binding error or
// as a JavaScript feed object. The core options keep only a pointer to the warnings, so that
// vector must outlive the read.
feed::parser::ParseOptions coreOptions(
    const ParseOptions& options, std::vector<feed::parser::Warning>* warnings) {
  feed::parser::ParseOptions core;
  core.recover = options.recover;
  core.warnings = warnings;
  // An unset resolveUrls follows sanitize, but an explicit false wins: sanitize true with
  // resolveUrls false still leaves URL resolving off.
  core.html = feed::parser::sanitize::HtmlRewrite{
      options.sanitize, options.resolveUrls.value_or(options.sanitize)};
  return core;
}

BindingError readFailure(const feed::parser::FeedError& error) {
  BindingError failure(napi_generic_failure, error.message());
  if (const auto& position = error.position()) {
    failure.position = BindingError::Position{position->line, position->column};
  }
  return failure;
}

Result<napi_value> finishFeed(napi_env env, ReadFeed&& read) {
  auto builder = builderOf(env);
  if (!builder) return builder;
  auto feed =
      models::convertEncodedFeed(env, *builder, std::move(read.encoded));
  // An absent list ends here, while a present but empty one still reaches defineWarnings.
  if (!feed || !read.warnings) return feed;
  if (auto defined = models::defineWarnings(env, *feed, *read.warnings);
      !defined) {
    return platform::Err(std::move(defined).error());
  }
  return feed;
}

}  // namespace binding
