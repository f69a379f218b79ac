feed_add_fuzzer(document_parts_fuzzer
                SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/document_parts_fuzzer.cpp
                LIBS feed_parser feed_encoder)
