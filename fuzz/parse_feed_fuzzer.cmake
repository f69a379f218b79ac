feed_add_fuzzer(parse_feed_fuzzer
                SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/parse_feed_fuzzer.cpp
                LIBS feed_parser feed_encoder)
