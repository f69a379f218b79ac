feed_add_bench(parse_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/parse_bench.cpp
               LIBS feed_parser feed_encoder)
