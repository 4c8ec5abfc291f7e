# The first-run setup window: from a company's address to its running studio.
add_library(quorvane_setup_view STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/ProgressList.h ${CMAKE_CURRENT_SOURCE_DIR}/ProgressList.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/SetupChecks.h ${CMAKE_CURRENT_SOURCE_DIR}/SetupChecks.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/SetupText.h ${CMAKE_CURRENT_SOURCE_DIR}/SetupText.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/SetupView.h ${CMAKE_CURRENT_SOURCE_DIR}/SetupView.cpp)
target_include_directories(quorvane_setup_view PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(quorvane_setup_view PUBLIC
  quorvane_state quorvane_look quorvane_platform Qt6::Widgets QCoro6::Core)
