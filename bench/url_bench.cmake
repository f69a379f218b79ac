feed_add_bench(url_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/url_bench.cpp
               LIBS platform_url)
