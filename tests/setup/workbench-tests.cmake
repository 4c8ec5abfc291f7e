# The workbench window, the log view and the sources page, offscreen on the scripted stand-in
# engine.
quorvane_add_test(workbench_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/WorkbenchTestKit.h ${CMAKE_CURRENT_LIST_DIR}/WorkbenchTests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LogCardTests.cpp ${CMAKE_CURRENT_LIST_DIR}/FrameHomeTests.cpp
  LIBS quorvane_workbench)

# Shows every workbench page on the demo engine, light and dark, into PNG files for a person to
# look at: workbench_sheet <folder>.
add_executable(workbench_sheet ${CMAKE_CURRENT_LIST_DIR}/WorkbenchSheet.cpp)
target_link_libraries(workbench_sheet PRIVATE quorvane_workbench Qt6::Test)
add_dependencies(workbench_sheet quorvane_demo_engine)
