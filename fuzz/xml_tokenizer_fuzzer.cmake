feed_add_fuzzer(xml_tokenizer_fuzzer
                SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/xml_tokenizer_fuzzer.cpp
                LIBS platform_xml)
