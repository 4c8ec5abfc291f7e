# The first-run setup window, offscreen on the scripted stand-in engine with fake desktop services.
quorvane_add_test(first_run_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/SetupViewTest.cpp
  LIBS quorvane_setup_view)
