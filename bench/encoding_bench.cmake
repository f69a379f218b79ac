feed_add_bench(encoding_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/encoding_bench.cpp
               LIBS platform_encoding)
