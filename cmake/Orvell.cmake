# Helpers shared by the areas' CMakeLists.

set(ORVELL_TEST_DIR ${CMAKE_BINARY_DIR}/tests)

# Environment every test runs under: offscreen Qt, headless matplotlib,
# no user Python settings.
set(ORVELL_TEST_ENV
  "QT_QPA_PLATFORM=offscreen"
  "MPLBACKEND=Agg"
  "MPLCONFIGDIR=${CMAKE_BINARY_DIR}/mplconfig"
  "PYTHONHOME="
  "PYTHONPATH="
  "ORVELL_RUNTIME_DIR=${ORVELL_RUNTIME_DIR}"
  "ORVELL_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
  "ORVELL_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
)

# orvell_add_test(NAME <name> SOURCES <files...> LIBS <targets...>
#                 [QT] [PYTHON] [GTEST_MAIN])
# QT: a QtTest executable (links Qt5::Test). PYTHON or QT: leak detection off
# under the sanitizers, since Qt and the embedded interpreter keep allocations
# alive until exit by design.
function(orvell_add_test)
  cmake_parse_arguments(T "QT;PYTHON" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ORVELL_TEST_DIR})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS})
  if(T_QT)
    target_link_libraries(${T_NAME} PRIVATE Qt5::Test)
  else()
    target_link_libraries(${T_NAME} PRIVATE GTest::gtest GTest::gtest_main)
  endif()
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set(env ${ORVELL_TEST_ENV})
  if(T_QT OR T_PYTHON)
    list(APPEND env "ASAN_OPTIONS=detect_leaks=0")
  else()
    list(APPEND env "ASAN_OPTIONS=detect_leaks=1")
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${T_TIMEOUT})
endfunction()

# orvell_add_bench(NAME <name> SOURCES <files...> LIBS <targets...>)
function(orvell_add_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  set_target_properties(${B_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark)
endfunction()
