# Compiler options shared by every target: warnings, exceptions, sanitizers.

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

# The core neither throws nor catches: failures are results. It is compiled
# with exceptions all the same, so that std::bad_alloc from an allocation
# that fails unwinds through its frames and their destructors free what they
# held, up to the one catch in the Node binding. Compiled without unwind
# information, a frame would leak it (g++) or be undefined behaviour to
# unwind at all (clang marks such functions as never unwinding).
# FEED_NO_EXCEPTIONS builds the core with -fno-exceptions instead, which
# proves that it has no throw or try of its own; CI's sanitizer build uses it.
if(FEED_NO_EXCEPTIONS)
  set(FEED_EXCEPTIONS -fno-exceptions)
else()
  set(FEED_EXCEPTIONS -fexceptions)
endif()

# Core libraries: warnings, exceptions as above, no RTTI needs.
function(feed_core_target target)
  target_compile_options(${target} PRIVATE ${FEED_WARNINGS} ${FEED_EXCEPTIONS})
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
