add_executable(point_draw_bench ${CMAKE_CURRENT_SOURCE_DIR}/PointFrameBench.cpp)
target_link_libraries(point_draw_bench PRIVATE quorvane_point benchmark::benchmark)

add_executable(point_body_floor ${CMAKE_CURRENT_SOURCE_DIR}/PointBodyFloor.cpp)
target_link_libraries(point_body_floor PRIVATE quorvane_point)
