feed_add_fuzzer(json_fuzzer
                SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/json_fuzzer.cpp
                LIBS feed_parser_json platform_json)
if(FEED_FUZZ)
  # Coverage feedback needs the readers themselves instrumented.
  target_compile_options(platform_json PRIVATE -fsanitize=fuzzer-no-link)
  target_compile_options(feed_parser_json PRIVATE -fsanitize=fuzzer-no-link)
endif()
