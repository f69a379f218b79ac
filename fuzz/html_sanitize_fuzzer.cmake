feed_add_fuzzer(html_sanitize_fuzzer
                SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/html_sanitize_fuzzer.cpp
                LIBS feed_parser_sanitize)
