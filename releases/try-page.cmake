# The "Try a change" page: its rules, its actions, the Test address check and its view. Builds on
# the store and the shared look; the workbench window shows it.
add_library(quorvane_try_page STATIC
  ${CMAKE_CURRENT_LIST_DIR}/SaidAgo.h
  ${CMAKE_CURRENT_LIST_DIR}/SaidAgo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TryRules.h
  ${CMAKE_CURRENT_LIST_DIR}/TryRules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TryWork.h
  ${CMAKE_CURRENT_LIST_DIR}/TryWork.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CompanyTestBrowser.h
  ${CMAKE_CURRENT_LIST_DIR}/CompanyTestBrowser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TestRoomSignIn.h
  ${CMAKE_CURRENT_LIST_DIR}/TestRoomSignIn.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TryControls.h
  ${CMAKE_CURRENT_LIST_DIR}/TryControls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TryDrawer.h
  ${CMAKE_CURRENT_LIST_DIR}/TryDrawer.cpp)
target_include_directories(quorvane_try_page PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(quorvane_try_page PUBLIC quorvane_state quorvane_look quorvane_access Qt6::Widgets Qt6::Network)
