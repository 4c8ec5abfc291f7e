# The point's drawing. The GL tests need a real X server: they run under a private Xvfb through
# run-under-xvfb.sh, where a skipped test is a failure. Everything else runs offscreen, with no
# display at all, so that no GL context can be made and the painted fallback is what is drawn.

add_executable(point_draw_gl_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/PointBodyRendererGLTests.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/PointViewGLTests.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/PointBodyThreadGLTests.cpp)
target_link_libraries(point_draw_gl_tests PRIVATE quorvane_point GTest::gtest GTest::gmock
  quorvane_test_support)
add_test(NAME point_draw_gl_tests
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/run-under-xvfb.sh $<TARGET_FILE:point_draw_gl_tests>)
set_tests_properties(point_draw_gl_tests PROPERTIES
  TIMEOUT 300
  ENVIRONMENT "QUORVANE_TEST_SUPPORT=${CMAKE_SOURCE_DIR}/tests/support")

# No display at all for these: the renderer finds no graphics device, as on a machine without one.
set(point_draw_test_env ${QUORVANE_TEST_ENV} QUORVANE_TEST_SUPPORT=${CMAKE_SOURCE_DIR}/tests/support)
add_executable(point_draw_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/RecordingPainter.h
  ${CMAKE_CURRENT_SOURCE_DIR}/RecordingPainter.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FakeSwitchClock.h
  ${CMAKE_CURRENT_SOURCE_DIR}/PointBodyFrameTests.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/PointBodyRendererTests.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/PointBodyThreadTests.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/PointGlowTests.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/PointFrontTests.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/PointViewTests.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/PointGlyphTests.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/PointSwitchLogicTests.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/PointSwitchTests.cpp)
target_link_libraries(point_draw_tests PRIVATE quorvane_point GTest::gtest GTest::gmock
  quorvane_test_support)
gtest_discover_tests(point_draw_tests
  DISCOVERY_TIMEOUT 60
  PROPERTIES
    ENVIRONMENT "${point_draw_test_env}"
    ENVIRONMENT_MODIFICATION "DISPLAY=unset:;WAYLAND_DISPLAY=unset:"
    TIMEOUT 120)
