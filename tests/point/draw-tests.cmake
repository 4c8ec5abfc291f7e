# The point's drawing. The GL tests need a real X server: they run under a private Xvfb through
# run-under-xvfb.sh, where a skipped test is a failure. Everything else runs offscreen, with no
# display at all, so that no GL context can be made and the painted fallback is what is drawn.

add_executable(point_draw_gl_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/PointBodyRendererGLTests.cpp)
target_link_libraries(point_draw_gl_tests PRIVATE quorvane_point GTest::gtest GTest::gmock
  quorvane_test_support)
add_test(NAME point_draw_gl_tests
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/run-under-xvfb.sh $<TARGET_FILE:point_draw_gl_tests>)
set_tests_properties(point_draw_gl_tests PROPERTIES
  TIMEOUT 300
  ENVIRONMENT "QUORVANE_TEST_SUPPORT=${CMAKE_SOURCE_DIR}/tests/support")
