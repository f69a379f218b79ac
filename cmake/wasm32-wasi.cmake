# Cross-compiling the parser and the binding to WebAssembly (wasm32-wasi)
# with clang, Debian's wasi-libc and its wasm32 build of libc++.
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_VERSION 1)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(triple wasm32-wasi)

find_program(FEED_WASM_CLANG NAMES clang-14 clang REQUIRED)
find_program(FEED_WASM_CLANGXX NAMES clang++-14 clang++ REQUIRED)
find_program(FEED_WASM_AR NAMES llvm-ar-14 llvm-ar REQUIRED)
find_program(FEED_WASM_RANLIB NAMES llvm-ranlib-14 llvm-ranlib REQUIRED)
set(CMAKE_C_COMPILER ${FEED_WASM_CLANG})
# Archives of LTO objects need LLVM's archiver.
set(CMAKE_AR ${FEED_WASM_AR} CACHE FILEPATH "")
set(CMAKE_RANLIB ${FEED_WASM_RANLIB} CACHE FILEPATH "")
set(CMAKE_CXX_COMPILER ${FEED_WASM_CLANGXX})
set(CMAKE_C_COMPILER_TARGET ${triple})
set(CMAKE_CXX_COMPILER_TARGET ${triple})
set(CMAKE_SYSROOT /usr)
# SIMD and bulk memory (every current engine has both): the byte scans
# vectorise and memcpy/memset become single instructions. Whole-program
# optimisation inlines across the core's libraries.
set(CMAKE_C_FLAGS_INIT "-msimd128 -mbulk-memory -flto")
set(CMAKE_CXX_FLAGS_INIT "-msimd128 -mbulk-memory -flto")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-flto -Wl,--lto-O3")
set(CMAKE_EXECUTABLE_SUFFIX ".wasm")
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
