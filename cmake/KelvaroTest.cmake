# kelvaro_add_test(NAME SOURCES... LIBS...): one GoogleTest executable registered with CTest.
# The window tests run on Qt's offscreen platform; on Windows on the real one ("windows"),
# which under Wine needs an X display (scripts/build-windows.sh gives it one): Qt's offscreen
# platform for Windows neither activates nor hides a window there.
if(WIN32)
  set(KELVARO_TEST_QPA windows)
else()
  set(KELVARO_TEST_QPA offscreen)
endif()
function(kelvaro_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=${KELVARO_TEST_QPA}")
endfunction()
