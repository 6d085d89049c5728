# Common settings for every target of the project.
#
# kestrune_options(target) adds the warning set and, in sanitizer builds, the
# sanitizers. Code that runs inside the engine's own processes (the web
# process extension) is built with kestrune_options(target NO_SANITIZE),
# because those processes do not load the sanitizer runtime.
function(kestrune_options target)
  cmake_parse_arguments(ARG "NO_SANITIZE" "" "" ${ARGN})
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(KESTRUNE_SANITIZE AND NOT ARG_NO_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# kestrune_test(name SOURCES ... LIBS ... [LABELS ...]) builds one GoogleTest
# executable and registers it with CTest.
function(kestrune_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  kestrune_options(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}/src" "${CMAKE_SOURCE_DIR}/tests")
  target_compile_definitions(${name} PRIVATE
    KESTRUNE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    KESTRUNE_OUT_DIR="${KESTRUNE_OUT_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS "${ARG_LABELS}")
endfunction()

# kestrune_header_check(target PREFIX dir HEADERS ...) builds the object
# library |target| that compiles each of |HEADERS| (paths under src/|dir|)
# alone, with only src/ on the include path; the caller adds what else it
# allows. A header that needs more fails the build.
function(kestrune_header_check target)
  cmake_parse_arguments(ARG "" "PREFIX" "HEADERS" ${ARGN})
  set(check_dir "${CMAKE_CURRENT_BINARY_DIR}/interface-check")
  set(check_sources)
  foreach(header ${ARG_HEADERS})
    string(REPLACE ".h" ".cpp" check_source "${check_dir}/${header}")
    file(CONFIGURE OUTPUT "${check_source}" CONTENT "#include \"${ARG_PREFIX}/${header}\"\n")
    list(APPEND check_sources "${check_source}")
  endforeach()
  add_library(${target} OBJECT ${check_sources})
  kestrune_options(${target})
  target_include_directories(${target} PRIVATE "${CMAKE_SOURCE_DIR}/src")
endfunction()
