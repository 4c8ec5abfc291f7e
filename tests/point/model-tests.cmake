quorvane_add_test(point_model_tests
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/PointStateTests.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/PointPaletteTests.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/PointMotionTests.cpp
  LIBS quorvane_point)
