# tessal_add_test(NAME name SOURCES ... LIBS ...)
# One test program per unit, linked to what it tests; GoogleTest cases are
# registered with CTest one by one. Tests never need a display: Qt runs on
# the offscreen platform.
include(GoogleTest)
get_filename_component(TESSALINE_CORPUS_DIR ${CMAKE_SOURCE_DIR}/../shared/corpus ABSOLUTE)
# The tests' own helpers ("tests/common/RecordingPrompts.h"), for test programs only.
add_library(tessal_test_support INTERFACE)
tessal_expose(tessal_test_support tests)

function(tessal_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} tessal_test_support GTest::gtest GTest::gmock Threads::Threads)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  # The environment travels through `env` as the test's launcher: a list
  # given to gtest_discover_tests' ENVIRONMENT would be split apart.
  set_target_properties(${T_NAME} PROPERTIES CROSSCOMPILING_EMULATOR
    "env;QT_QPA_PLATFORM=offscreen;TESSALINE_SOURCE_DIR=${CMAKE_SOURCE_DIR};TESSALINE_CORPUS_DIR=${TESSALINE_CORPUS_DIR};TESSALINE_BIN_DIR=${CMAKE_BINARY_DIR}/bin")
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${T_TIMEOUT})
endfunction()
