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

# Test time limits are there to catch a hang, not slowness: each is at least
# three times the test's time measured on a loaded machine, and every one is
# multiplied by ORVELL_TEST_TIME_SCALE (a positive number, default 1; taken
# from the environment when configuring, or -DORVELL_TEST_TIME_SCALE=...).
# The tests get the same value in their environment, so their own deadlines
# (polls for a window, a file, a picture) stretch with the limits.
if(NOT "$ENV{ORVELL_TEST_TIME_SCALE}" STREQUAL "")
  set(ORVELL_TEST_TIME_SCALE "$ENV{ORVELL_TEST_TIME_SCALE}" CACHE STRING "Factor of every test time limit" FORCE)
endif()
set(ORVELL_TEST_TIME_SCALE 1 CACHE STRING "Factor of every test time limit")
# In hundredths: CMake counts in integers.
string(REGEX MATCH "^([0-9]+)(\\.([0-9]*))?$" _scale "${ORVELL_TEST_TIME_SCALE}")
if(_scale)
  string(SUBSTRING "${CMAKE_MATCH_3}00" 0 2 _cents)
  math(EXPR ORVELL_TEST_SCALE_CENTS "${CMAKE_MATCH_1} * 100 + ${_cents}")
endif()
if(NOT _scale OR ORVELL_TEST_SCALE_CENTS EQUAL 0)
  message(FATAL_ERROR "ORVELL_TEST_TIME_SCALE must be a positive number such as 2 or 1.5, not \"${ORVELL_TEST_TIME_SCALE}\"")
endif()

# The limit of a test on Xvfb that captures the screen: the slowest took
# 90 s with stress on two cores; the default of orvell_add_test, 600 s, is six
# times the slowest of the others (94 s under ASan).
set(ORVELL_SCREENSHOT_TIMEOUT 300)

# A test's command on a private Xvfb of the given screen:
# ${ORVELL_ON_XVFB} <WxHxD> <command...>. The server picks a free display
# itself, so X tests need not take turns.
set(ORVELL_ON_XVFB bash ${CMAKE_SOURCE_DIR}/tests/support/on_xvfb.sh)

# orvell_test_timeout(<test> <seconds>): the limit of a test, <seconds> times
# the scale. Every test's limit is given here; a test added without it stops
# the configuration (see orvell_check_test_timeouts).
function(orvell_test_timeout test seconds)
  math(EXPR limit "(${seconds} * ${ORVELL_TEST_SCALE_CENTS} + 99) / 100")
  set_tests_properties(${test} PROPERTIES TIMEOUT ${limit})
  set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT_MODIFICATION
    "ORVELL_TEST_TIME_SCALE=set:${ORVELL_TEST_TIME_SCALE}")
  set_property(GLOBAL APPEND PROPERTY ORVELL_TIMED_TESTS ${test})
endfunction()

# Fails the configuration when a test of <dir> or below has no limit given
# through orvell_test_timeout: its limit would not follow the scale.
function(orvell_check_test_timeouts dir)
  get_property(timed GLOBAL PROPERTY ORVELL_TIMED_TESTS)
  get_property(tests DIRECTORY ${dir} PROPERTY TESTS)
  foreach(t IN LISTS tests)
    if(NOT t IN_LIST timed)
      message(FATAL_ERROR "test ${t} has no limit: give it with orvell_test_timeout(${t} <seconds>)")
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(d IN LISTS subdirs)
    orvell_check_test_timeouts(${d})
  endforeach()
endfunction()

# orvell_add_test(NAME <name> SOURCES <files...> LIBS <targets...>
#                 [QT] [PYTHON] [TIMEOUT <seconds>] [PARTS <n> [ROWS]] [COST <n>])
# QT: a QtTest executable (links Qt5::Test). PYTHON or QT: leak detection off
# under the sanitizers, since Qt and the embedded interpreter keep allocations
# alive until exit by design. TIMEOUT: the unscaled limit, 600 s by default.
# PARTS: a long program run as n tests <name>_1 ... <name>_n that ctest runs
# side by side, each with every n-th of its test cases (gtest's shards, or
# every n-th QtTest function, or with ROWS every n-th data row); TIMEOUT is
# then each part's. COST: how long
# the test (each part) takes, for ctest to start the longest first on a
# fresh tree, which has no times of an earlier run.
function(orvell_add_test)
  cmake_parse_arguments(T "QT;PYTHON;ROWS" "NAME;TIMEOUT;PARTS;COST" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ORVELL_TEST_DIR})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS})
  if(T_QT)
    target_link_libraries(${T_NAME} PRIVATE Qt5::Test)
  else()
    target_link_libraries(${T_NAME} PRIVATE GTest::gtest GTest::gtest_main)
  endif()
  set(env ${ORVELL_TEST_ENV})
  if(T_QT OR T_PYTHON)
    list(APPEND env "ASAN_OPTIONS=detect_leaks=0")
  else()
    list(APPEND env "ASAN_OPTIONS=detect_leaks=1")
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  if(NOT T_PARTS)
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${env}")
    set(tests ${T_NAME})
  else()
    set(tests)
    foreach(i RANGE 1 ${T_PARTS})
      set(test ${T_NAME}_${i})
      if(T_QT)
        add_test(NAME ${test} COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${T_NAME}>
          -DPART=${i} -DPARTS=${T_PARTS} -DROWS=${T_ROWS} -P ${CMAKE_SOURCE_DIR}/cmake/qtest_part.cmake)
        set_tests_properties(${test} PROPERTIES ENVIRONMENT "${env}")
      else()
        math(EXPR shard "${i} - 1")
        add_test(NAME ${test} COMMAND ${T_NAME})
        set_tests_properties(${test} PROPERTIES ENVIRONMENT
          "${env};GTEST_TOTAL_SHARDS=${T_PARTS};GTEST_SHARD_INDEX=${shard}")
      endif()
      list(APPEND tests ${test})
    endforeach()
  endif()
  foreach(test IN LISTS tests)
    if(T_COST)
      set_tests_properties(${test} PROPERTIES COST ${T_COST})
    endif()
    orvell_test_timeout(${test} ${T_TIMEOUT})
  endforeach()
endfunction()

# orvell_add_screenshots(<name> SOURCES <files...> LIBS <targets...>
#                        OUTPUT <path> [TIMEOUT <seconds>] [COST <n>] [ENVIRONMENT <var=value...>])
# A program shot_<name> that shows windows on a real X server and captures
# the screen: shot_<name> <language> <path>. The tests
# test_screenshot_<name>_en and _ru run it each on its own Xvfb
# (ORVELL_ON_XVFB), side by side. OUTPUT: the picture or folder in the build tree, "@lang@" standing
# for the language. TIMEOUT: the unscaled limit, ORVELL_SCREENSHOT_TIMEOUT
# by default. COST: as orvell_add_test's.
function(orvell_add_screenshots name)
  cmake_parse_arguments(S "" "OUTPUT;TIMEOUT;COST" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  set(program shot_${name})
  add_executable(${program} ${S_SOURCES})
  set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ORVELL_TEST_DIR})
  target_include_directories(${program} PRIVATE ${CMAKE_SOURCE_DIR}/tests/mainwindow)
  target_link_libraries(${program} PRIVATE ${S_LIBS} Qt5::Widgets Qt5::Test)
  add_dependencies(${program} orvell_resources)
  find_program(XVFB_BIN Xvfb)
  find_program(IMPORT_TOOL import)
  if(NOT XVFB_BIN OR NOT IMPORT_TOOL)
    return()
  endif()
  if(NOT S_TIMEOUT)
    set(S_TIMEOUT ${ORVELL_SCREENSHOT_TIMEOUT})
  endif()
  set(env "ASAN_OPTIONS=detect_leaks=0" "MPLBACKEND=Agg" "PYTHONHOME=" "PYTHONPATH="
          "ORVELL_RUNTIME_DIR=${ORVELL_RUNTIME_DIR}" ${S_ENVIRONMENT})
  foreach(lang en ru)
    set(test test_screenshot_${name}_${lang})
    string(REPLACE "@lang@" ${lang} out "${S_OUTPUT}")
    add_test(NAME ${test}
      COMMAND ${ORVELL_ON_XVFB} 1920x1080x24 $<TARGET_FILE:${program}> ${lang} ${out})
    set_tests_properties(${test} PROPERTIES ENVIRONMENT "${env}")
    if(S_COST)
      set_tests_properties(${test} PROPERTIES COST ${S_COST})
    endif()
    orvell_test_timeout(${test} ${S_TIMEOUT})
  endforeach()
endfunction()

# orvell_add_bench(NAME <name> SOURCES <files...> LIBS <targets...>)
function(orvell_add_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  set_target_properties(${B_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark)
endfunction()
