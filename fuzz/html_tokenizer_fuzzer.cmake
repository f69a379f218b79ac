feed_add_fuzzer(html_tokenizer_fuzzer
                SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/html_tokenizer_fuzzer.cpp
                LIBS platform_html)
