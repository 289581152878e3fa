# tessal_add_test(NAME name SOURCES ... LIBS ... [SCALES factor...]
#                 [SCREENS name... SCREEN_TESTS pattern])
# One test program per unit, linked to what it tests; GoogleTest cases are
# registered with CTest one by one. Tests never need a display: Qt runs on
# the offscreen platform. With SCALES, every case is registered once per
# factor ("Case@scale1.5"), run with that QT_SCALE_FACTOR. With SCREENS, the
# cases that match SCREEN_TESTS (a GoogleTest filter) run once per screen of
# tests/ui-main/screens/<name>.json ("Case@laptop-144dpi"), the offscreen
# platform's description of a screen's size and dots per inch, and not in
# the scale runs.
include(GoogleTest)
get_filename_component(TESSALINE_CORPUS_DIR ${CMAKE_SOURCE_DIR}/../shared/corpus ABSOLUTE)
# The tests' own helpers ("tests/common/RecordingPrompts.h"), for test programs only.
add_library(tessal_test_support INTERFACE)
tessal_expose(tessal_test_support tests)

function(tessal_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT;SCREEN_TESTS" "SOURCES;LIBS;SCALES;SCREENS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} tessal_test_support GTest::gtest GTest::gmock Threads::Threads)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  # The environment travels through `env` as the test's launcher: a list
  # given to gtest_discover_tests' ENVIRONMENT would be split apart. Logs and
  # caches of the tests stay in the build folder, out of the user's home.
  set_target_properties(${T_NAME} PROPERTIES CROSSCOMPILING_EMULATOR
    "env;QT_QPA_PLATFORM=offscreen;TESSALINE_SOURCE_DIR=${CMAKE_SOURCE_DIR};TESSALINE_CORPUS_DIR=${TESSALINE_CORPUS_DIR};TESSALINE_BIN_DIR=${CMAKE_BINARY_DIR}/bin;XDG_STATE_HOME=${CMAKE_BINARY_DIR}/test-home/state;XDG_CACHE_HOME=${CMAKE_BINARY_DIR}/test-home/cache")
  if(NOT T_SCALES)
    gtest_discover_tests(${T_NAME}
      DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT ${T_TIMEOUT})
  endif()
  set(scale_filter)
  if(T_SCREEN_TESTS)
    set(scale_filter TEST_FILTER "-${T_SCREEN_TESTS}")
  endif()
  foreach(scale ${T_SCALES})
    gtest_discover_tests(${T_NAME}
      TEST_SUFFIX "@scale${scale}"
      ${scale_filter}
      DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "QT_SCALE_FACTOR=${scale}")
  endforeach()
  foreach(screen ${T_SCREENS})
    gtest_discover_tests(${T_NAME}
      TEST_SUFFIX "@${screen}"
      TEST_FILTER "${T_SCREEN_TESTS}"
      DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "TESSALINE_TEST_SCREEN=${CMAKE_SOURCE_DIR}/tests/ui-main/screens/${screen}.json")
  endforeach()
endfunction()
