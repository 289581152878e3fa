# tessal_add_test(NAME name SOURCES ... LIBS ... [SCALES factor...])
# One test program per unit, linked to what it tests; GoogleTest cases are
# registered with CTest one by one. Tests never need a display: Qt runs on
# the offscreen platform. With SCALES, every case is registered once per
# factor ("Case@scale1.5"), run with that QT_SCALE_FACTOR.
include(GoogleTest)
get_filename_component(TESSALINE_CORPUS_DIR ${CMAKE_SOURCE_DIR}/../shared/corpus ABSOLUTE)
# The tests' own helpers ("tests/common/RecordingPrompts.h"), for test programs only.
add_library(tessal_test_support INTERFACE)
tessal_expose(tessal_test_support tests)

function(tessal_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;SCALES" ${ARGN})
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
  foreach(scale ${T_SCALES})
    gtest_discover_tests(${T_NAME}
      TEST_SUFFIX "@scale${scale}"
      DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "QT_SCALE_FACTOR=${scale}")
  endforeach()
endfunction()
