# Shared build settings and helpers. Every library globs its own sources, so a
# new file only needs to be created, not registered.

function(zaldero_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
    if(ZALDERO_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    if(ZALDERO_SANITIZE)
        target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer)
        target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    endif()
endfunction()

# zaldero_library(NAME DIR [RECURSE] DEPS ...): a static library of all .cpp files in DIR.
function(zaldero_library name dir)
    cmake_parse_arguments(ARG "RECURSE" "" "DEPS" ${ARGN})
    if(ARG_RECURSE)
        file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
    else()
        file(GLOB sources CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}/src")
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    zaldero_warnings(${name})
endfunction()
