feed_add_fuzzer(encoding_fuzzer
                SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/encoding_fuzzer.cpp
                LIBS platform_encoding)
