feed_add_fuzzer(dates_fuzzer
                SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dates_fuzzer.cpp
                LIBS feed_parser_util platform_datetime)
