# Not a Google Benchmark program: it runs a fixed number of parses, for
# counting instructions.
add_executable(mode_cost ${CMAKE_CURRENT_SOURCE_DIR}/mode_cost.cpp)
target_compile_options(mode_cost PRIVATE ${FEED_WARNINGS})
target_link_libraries(mode_cost PRIVATE feed_parser)
