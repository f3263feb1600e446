# `make fuzz` builds the library with clang, which refuses some constructs g++ takes (a structured
# binding captured by a lambda, in clang 14). These tests parse every source of the program and of
# the fuzz target with clang, so such a construct fails the suite instead of the next fuzz run.
# Without clang (a build that never fuzzes) they are not registered.
find_program(QUILL_CLANGXX NAMES clang++-14 clang++)
if(NOT QUILL_CLANGXX)
  return()
endif()

set(clang_dir ${CMAKE_CURRENT_BINARY_DIR}/clang)
set(clang_flags ${clang_dir}/flags.rsp)
set(qt_includes)
foreach(module Core Gui Widgets PrintSupport SerialPort Network Svg)
  list(APPEND qt_includes "$<TARGET_PROPERTY:Qt6::${module},INTERFACE_INCLUDE_DIRECTORIES>")
endforeach()
# The system folder stays out: naming it again breaks the standard library's #include_next.
file(GENERATE OUTPUT ${clang_flags} CONTENT
"-std=c++20
-fPIC
-DQT_NO_KEYWORDS
-DQUILL_BUILD_DATA_DIR=\"\"
-DQUILL_VERSION=\\\"${PROJECT_VERSION}\\\"
\"-I${CMAKE_SOURCE_DIR}\"
\"-isystem$<JOIN:$<FILTER:$<REMOVE_DUPLICATES:${qt_includes}>,EXCLUDE,^/usr/include$>,\"\n\"-isystem>\"
")

# The library's precompiled headers, once for every file, as the real build has them.
set(header_text "")
foreach(header IN LISTS QUILL_PRECOMPILED_HEADERS)
  string(APPEND header_text "#include ${header}\n")
endforeach()
file(CONFIGURE OUTPUT ${clang_dir}/headers.h CONTENT "${header_text}")
add_test(NAME clang.headers
         COMMAND ${QUILL_CLANGXX} @${clang_flags} -x c++-header ${clang_dir}/headers.h
                 -o ${clang_dir}/headers.pch)
set_tests_properties(clang.headers PROPERTIES FIXTURES_SETUP clang_headers LABELS suite)

foreach(dir IN LISTS QUILL_SOURCE_DIRS ITEMS fuzz)
  file(GLOB_RECURSE clang_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  if(clang_sources)
    add_test(NAME clang.${dir}
             COMMAND ${QUILL_CLANGXX} @${clang_flags} -include-pch ${clang_dir}/headers.pch
                     -fsyntax-only ${clang_sources})
    set_tests_properties(clang.${dir} PROPERTIES FIXTURES_REQUIRED clang_headers LABELS suite)
  endif()
endforeach()
