# The workbench's owner password page: the companies of the store, each opening the owner
# password reset sheet of keys and access.
add_library(quorvane_owner_password STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/OwnerPasswordList.h
  ${CMAKE_CURRENT_SOURCE_DIR}/OwnerPasswordList.cpp)
target_include_directories(quorvane_owner_password PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(quorvane_owner_password PUBLIC quorvane_state quorvane_access_sheets quorvane_look Qt6::Widgets)
