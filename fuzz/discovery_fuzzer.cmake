feed_add_fuzzer(discovery_fuzzer
                SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/discovery_fuzzer.cpp
                LIBS feed_parser)
