# The point's drawing: body shader and renderer, glow, front marks, views, status glyph, switch.
set(POINT_SHADER_DIR ${CMAKE_CURRENT_SOURCE_DIR}/shaders)
file(READ ${POINT_SHADER_DIR}/pointBody.vert POINT_BODY_VERTEX)
file(READ ${POINT_SHADER_DIR}/pointBody.frag POINT_BODY_FRAGMENT)
configure_file(${POINT_SHADER_DIR}/PointBodyShaderSource.cpp.in
  ${CMAKE_CURRENT_BINARY_DIR}/PointBodyShaderSource.cpp @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${POINT_SHADER_DIR}/pointBody.vert ${POINT_SHADER_DIR}/pointBody.frag)

list(APPEND POINT_DRAW_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/PointBodyShader.h
  ${CMAKE_CURRENT_BINARY_DIR}/PointBodyShaderSource.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/PointBodyFrame.h
  ${CMAKE_CURRENT_SOURCE_DIR}/PointBodyFrame.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/PointBodyRenderer.h
  ${CMAKE_CURRENT_SOURCE_DIR}/PointBodyRenderer.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/PointBodyThread.h
  ${CMAKE_CURRENT_SOURCE_DIR}/PointBodyThread.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/PointGlow.h
  ${CMAKE_CURRENT_SOURCE_DIR}/PointGlow.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/PointShadowLayer.h
  ${CMAKE_CURRENT_SOURCE_DIR}/PointShadowLayer.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/PointFront.h
  ${CMAKE_CURRENT_SOURCE_DIR}/PointFrontMarks.h
  ${CMAKE_CURRENT_SOURCE_DIR}/PointFront.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/PointFrontRings.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/PointFrameDrawing.h
  ${CMAKE_CURRENT_SOURCE_DIR}/PointFrameDrawing.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/PointMiniImages.h
  ${CMAKE_CURRENT_SOURCE_DIR}/PointMiniImages.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/PointReduceMotion.h
  ${CMAKE_CURRENT_SOURCE_DIR}/PointReduceMotion.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/PointVisibilityProbe.h
  ${CMAKE_CURRENT_SOURCE_DIR}/PointVisibilityProbe.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/PointView.h
  ${CMAKE_CURRENT_SOURCE_DIR}/PointView.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/PointGlyph.h
  ${CMAKE_CURRENT_SOURCE_DIR}/PointGlyph.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/PointSwitchPresence.h
  ${CMAKE_CURRENT_SOURCE_DIR}/PointSwitchTexts.h
  ${CMAKE_CURRENT_SOURCE_DIR}/PointSwitchTexts.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/PointSwitchLogic.h
  ${CMAKE_CURRENT_SOURCE_DIR}/PointSwitchLogic.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/PointSwitch.h
  ${CMAKE_CURRENT_SOURCE_DIR}/PointSwitch.cpp)

list(APPEND POINT_DRAW_LIBS Qt6::Widgets Qt6::OpenGL QCoro6::Core)
