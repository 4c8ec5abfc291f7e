# The point's model: state, frame values, palette, motion and its frame schedule.
list(APPEND POINT_MODEL_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/PointRGB.h
  ${CMAKE_CURRENT_SOURCE_DIR}/PointState.h
  ${CMAKE_CURRENT_SOURCE_DIR}/PointState.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/PointFrameValues.h
  ${CMAKE_CURRENT_SOURCE_DIR}/PointPalette.h
  ${CMAKE_CURRENT_SOURCE_DIR}/PointPalette.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/PointMotion.h
  ${CMAKE_CURRENT_SOURCE_DIR}/PointMotion.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/PointTime.h
  ${CMAKE_CURRENT_SOURCE_DIR}/PointTime.cpp)
