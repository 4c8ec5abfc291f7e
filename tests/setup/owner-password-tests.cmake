# The workbench's owner password page over a store that reads the stand-in engine.
quorvane_add_test(owner_password_page_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/OwnerPasswordListTest.cpp
  LIBS quorvane_owner_password)
target_include_directories(owner_password_page_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/state)
