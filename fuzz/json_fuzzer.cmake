feed_add_fuzzer(json_fuzzer
                SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/json_fuzzer.cpp
                LIBS feed_parser_json platform_json)
