feed_add_fuzzer(url_fuzzer
                SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/url_fuzzer.cpp
                LIBS platform_url)
