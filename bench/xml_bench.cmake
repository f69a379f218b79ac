feed_add_bench(xml_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/xml_bench.cpp
               LIBS feed_xml platform_xml)
