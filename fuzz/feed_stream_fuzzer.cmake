feed_add_fuzzer(feed_stream_fuzzer
                SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/feed_stream_fuzzer.cpp
                LIBS feed_parser feed_encoder)
