feed_add_fuzzer(element_reader_fuzzer
                SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/element_reader_fuzzer.cpp
                LIBS feed_xml)
