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
  ${CMAKE_CURRENT_SOURCE_DIR}/PointGlow.h
  ${CMAKE_CURRENT_SOURCE_DIR}/PointGlow.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/PointShadowLayer.h
  ${CMAKE_CURRENT_SOURCE_DIR}/PointShadowLayer.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/PointFront.h
  ${CMAKE_CURRENT_SOURCE_DIR}/PointFrontMarks.h
  ${CMAKE_CURRENT_SOURCE_DIR}/PointFront.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/PointFrontRings.cpp)

list(APPEND POINT_DRAW_LIBS Qt6::Widgets Qt6::OpenGL QCoro6::Core)
