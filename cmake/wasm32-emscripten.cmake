# Cross build for WebAssembly (wasm32) with Debian's emscripten; tests under node.
# With node 20, emcc's own JavaScript tools find Debian's acorn only through NODE_PATH,
# and the output loads its .wasm with fetch, which fails on a file path, unless node runs
# without it.
set(CIRCLE_NODE_MODULES /usr/share/nodejs)
set(CMAKE_CROSSCOMPILING_EMULATOR node --no-experimental-fetch)
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
set(CMAKE_CXX_COMPILER_LAUNCHER env NODE_PATH=${CIRCLE_NODE_MODULES})
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=${CIRCLE_NODE_MODULES})
# Every executable ends node with its exit status, and the tests' memory grows as they need.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1")
