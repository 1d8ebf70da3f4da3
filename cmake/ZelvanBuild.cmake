# Flags every target of the project shares: strict warnings and, on request, the sanitizers.
add_library(zelvan_build_flags INTERFACE)
target_compile_options(zelvan_build_flags INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
    -Woverloaded-virtual -Wimplicit-fallthrough
    # copyWith({.field = value}) leaves the other fields at their defaults on purpose; GCC 12 would warn.
    -Wno-missing-field-initializers)
# Warnings stop the developers' and CI's build; the optimised build that starts the application only shows them,
# since GCC's optimiser-dependent warnings differ from one level to the next.
if(ZELVAN_WERROR)
    target_compile_options(zelvan_build_flags INTERFACE -Werror)
endif()
target_compile_definitions(zelvan_build_flags INTERFACE
    QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_NARROWING_CONVERSIONS_IN_CONNECT QT_NO_KEYWORDS)

if(ZELVAN_FUZZ)
    # Every library is instrumented for coverage; the fuzz targets themselves link libFuzzer's driver.
    target_compile_options(zelvan_build_flags INTERFACE
        -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(zelvan_build_flags INTERFACE -fsanitize=address,undefined)
elseif(ZELVAN_SANITIZE)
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

# zelvan_windows_syntax_test(<name> SOURCES ... QT_TARGETS ... [HEADER_FOLDERS ...])
# Compiles the Windows branches of the given sources with the MinGW cross compiler, syntax only, against the
# Qt headers of this machine, so that code behind Q_OS_WIN is checked although everything runs on Linux.
# HEADER_FOLDERS names folders of header-only libraries among the Linux system headers (such as "nlohmann");
# they are linked into a folder of their own, which keeps the rest of the Linux headers out of the search.
function(zelvan_windows_syntax_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;QT_TARGETS;HEADER_FOLDERS" ${ARGN})
    find_program(ZELVAN_MINGW_CXX x86_64-w64-mingw32-g++ REQUIRED)
    set(includes "-I${PROJECT_SOURCE_DIR}")
    # A target may name the Linux system headers' own folder, which must stay out of a Windows compile.
    foreach(target IN LISTS ARG_QT_TARGETS)
        set(folders "$<FILTER:$<TARGET_PROPERTY:${target},INTERFACE_INCLUDE_DIRECTORIES>,EXCLUDE,^/usr/include/?$>")
        list(APPEND includes "-I$<JOIN:${folders},$<SEMICOLON>-I>")
    endforeach()
    if(ARG_HEADER_FOLDERS)
        set(linked "${CMAKE_CURRENT_BINARY_DIR}/${name}_headers")
        foreach(folder IN LISTS ARG_HEADER_FOLDERS)
            find_path(header_root_${folder} ${folder} REQUIRED NO_CACHE)
            file(MAKE_DIRECTORY "${linked}")
            file(CREATE_LINK "${header_root_${folder}}/${folder}" "${linked}/${folder}" SYMBOLIC)
        endforeach()
        list(APPEND includes "-I${linked}")
    endif()
    add_test(NAME ${name}
        COMMAND ${ZELVAN_MINGW_CXX} -std=c++20 -fsyntax-only -DQT_NO_CAST_FROM_ASCII -DQT_NO_CAST_TO_ASCII
                -DQT_NO_KEYWORDS ${includes} ${ARG_SOURCES}
        COMMAND_EXPAND_LISTS)
endfunction()

# zelvan_link_check(<name> TARGETS ... REQUIRED <regex> FORBIDDEN <regex>)
# Fails when the shared libraries that a target's binary loads (as ldd lists them) include one matching
# FORBIDDEN, or none matching REQUIRED.
function(zelvan_link_check name)
    cmake_parse_arguments(ARG "" "REQUIRED;FORBIDDEN" "TARGETS" ${ARGN})
    set(binaries)
    foreach(target IN LISTS ARG_TARGETS)
        list(APPEND binaries $<TARGET_FILE:${target}>)
    endforeach()
    add_test(NAME ${name}
        COMMAND sh -c [[
            required=$1 forbidden=$2; shift 2
            for binary; do
                loaded=$(ldd "$binary") || exit 1
                echo "$loaded" | grep -Eq "$required" || { echo "$binary: nothing matches $required"; exit 1; }
                if echo "$loaded" | grep -E "$forbidden"; then echo "$binary loads the above"; exit 1; fi
            done]]
            sh ${ARG_REQUIRED} ${ARG_FORBIDDEN} ${binaries})
endfunction()
