# Compiler settings every target of the game shares.

add_library(shellduel_options INTERFACE)
target_include_directories(shellduel_options INTERFACE ${CMAKE_SOURCE_DIR}/src)

# Single precision exactly as written: no fused multiply-add, no fast-math, so every compiler and
# CPU gives the same numbers.
target_compile_options(shellduel_options INTERFACE -ffp-contract=off -fno-fast-math)

target_compile_options(shellduel_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wdouble-promotion -Wnon-virtual-dtor
  -Wold-style-cast -Wcast-align -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough)
if(SHELLDUEL_WERROR)
  target_compile_options(shellduel_options INTERFACE -Werror)
endif()

if(SHELLDUEL_SANITIZE)
  target_compile_options(shellduel_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(shellduel_options INTERFACE -fsanitize=address,undefined)
endif()

# Boost.Beast's templates take minutes and gigabytes to compile under the sanitizers with full
# optimization and debug information, most of the sanitized build on two cores. The sources that
# use it are compiled lighter there: -O1, and line tables only, which still give a report its lines.
# Call from the folder that adds the source.
function(shellduel_lighter_when_sanitized source)
  if(SHELLDUEL_SANITIZE)
    set_property(SOURCE ${source} APPEND PROPERTY COMPILE_OPTIONS -O1 -g1)
  endif()
endfunction()

if(SHELLDUEL_FUZZ)
  # Coverage for libFuzzer in every library; only the fuzzer itself links the fuzzer's main.
  target_compile_options(shellduel_options INTERFACE -fsanitize=fuzzer-no-link)
  # Clang 14 cannot build a coroutine with the check of indirect calls' function types in this
  # build ("cannot represent a difference across sections"); the other checks stay.
  target_compile_options(shellduel_options INTERFACE -fno-sanitize=function)
  # AddressSanitizer cannot see an index past the end of an array inside a record (the heights of
  # the ground); the library's own bounds checks can.
  target_compile_definitions(shellduel_options INTERFACE _GLIBCXX_ASSERTIONS)
endif()

# Native release builds are hardened as Debian builds its packages: checked string and memory
# functions, and a symbol table made read-only once the program has started.
if(NOT EMSCRIPTEN)
  target_compile_definitions(shellduel_options INTERFACE $<$<CONFIG:Release>:_FORTIFY_SOURCE=2>)
  target_link_options(shellduel_options INTERFACE $<$<CONFIG:Release>:LINKER:-z,relro,-z,now>)
endif()
