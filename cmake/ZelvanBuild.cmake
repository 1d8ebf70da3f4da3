# Flags every target of the project shares: strict warnings and, on request, the sanitizers.
add_library(zelvan_build_flags INTERFACE)
target_compile_options(zelvan_build_flags INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
    -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough -Werror
    # copyWith({.field = value}) leaves the other fields at their defaults on purpose; GCC 12 would warn.
    -Wno-missing-field-initializers)
target_compile_definitions(zelvan_build_flags INTERFACE
    QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_NARROWING_CONVERSIONS_IN_CONNECT QT_NO_KEYWORDS)

if(ZELVAN_SANITIZE)
    target_compile_options(zelvan_build_flags INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(zelvan_build_flags INTERFACE -fsanitize=address,undefined)
endif()

# zelvan_library(<name> SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
# One static library per source folder; the folder's parent is the include root, so headers are
# included as "<folder>/<header>.h".
function(zelvan_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE zelvan_build_flags ${ARG_PRIVATE_DEPS})
endfunction()

# zelvan_test(<name> SOURCES ... LIBS ...)
# One Qt Test executable registered with CTest; runs without a screen.
function(zelvan_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE zelvan_build_flags Qt6::Test ${ARG_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_FATAL_WARNINGS=0;ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1"
        TIMEOUT 300)
endfunction()
