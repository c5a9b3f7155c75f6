# Warnings and sanitizer flags shared by every target of the tree.
include_guard(GLOBAL)

set(VIREO_SANITIZER "" CACHE STRING "Sanitizer build: empty, asan (ASan+UBSan), tsan or fuzz")
set_property(CACHE VIREO_SANITIZER PROPERTY STRINGS "" asan tsan fuzz)

add_compile_options(-Wall -Wextra)

# Unity builds compile a target's sources a few at a time in one translation unit, which cuts
# the build to less than half: the headers every source includes are read once per batch. GCC
# then takes a source's file-local types for a header's and warns about classes that use them;
# each source still keeps them to itself.
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-subobject-linkage)
endif()

if(VIREO_SANITIZER STREQUAL "asan")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
elseif(VIREO_SANITIZER STREQUAL "tsan")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(VIREO_SANITIZER STREQUAL "fuzz")
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "The fuzz build needs clang (use the fuzz preset)")
    endif()
    # Every library gets coverage instrumentation; only fuzz targets link the fuzzer's main.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# Tests and benchmarks are skipped in the fuzz build; GUI pieces in the sanitizer builds,
# which check the libraries that need no display.
if(VIREO_SANITIZER STREQUAL "")
    set(VIREO_BUILD_GUI ON)
else()
    set(VIREO_BUILD_GUI OFF)
endif()

if(VIREO_SANITIZER STREQUAL "fuzz")
    set(VIREO_BUILD_TESTS OFF)
    set(VIREO_BUILD_BENCHMARKS OFF)
    set(VIREO_BUILD_FUZZERS ON)
else()
    set(VIREO_BUILD_TESTS ON)
    set(VIREO_BUILD_BENCHMARKS ON)
    set(VIREO_BUILD_FUZZERS OFF)
endif()
