# Compiler options shared by every target: warnings, no exceptions in the core, sanitizers.

set(FEED_WARNINGS
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -Wimplicit-fallthrough -Wold-style-cast)
if(FEED_WERROR)
  list(APPEND FEED_WARNINGS -Werror)
endif()

if(FEED_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Coverage feedback for libFuzzer needs every library instrumented, not
# only the fuzz target itself.
# Element-reader misuse assertions stay on in the optimised fuzz builds.
if(FEED_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
  add_compile_definitions(FEED_ASSERTIONS)
endif()

# Core libraries: warnings, no exceptions, no RTTI needs.
function(feed_core_target target)
  target_compile_options(${target} PRIVATE ${FEED_WARNINGS} -fno-exceptions)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# A header-only core library.
function(feed_interface_target target)
  target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
endfunction()

# feed_add_test(name SOURCES a.cpp b.cpp LIBS lib1 lib2): one GoogleTest
# executable per module, registered with CTest. The published conformance
# data the tests read is in test/data (FEED_TEST_DATA_DIR); only the feed
# corpus stays beside the repository (FEED_SHARED_DIR/corpus), and its tests
# skip when it is absent, or fail under CI=true.
function(feed_add_test name)
  if(NOT FEED_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${FEED_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(
    ${name} PRIVATE FEED_SHARED_DIR="${PROJECT_SOURCE_DIR}/../shared"
                    FEED_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                    FEED_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/test/data")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()
