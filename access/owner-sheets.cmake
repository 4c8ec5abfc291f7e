# The sheets of device access to the Test copy and of the owner password reset: views above the
# store's records, drawn with the sheet controls.
add_library(quorvane_access_sheets STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/LocalDeviceAccessSheet.h
  ${CMAKE_CURRENT_SOURCE_DIR}/LocalDeviceAccessSheet.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/OwnerPasswordRecoverySheet.h
  ${CMAKE_CURRENT_SOURCE_DIR}/OwnerPasswordRecoverySheet.cpp)
target_include_directories(quorvane_access_sheets PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(quorvane_access_sheets PUBLIC quorvane_access quorvane_sheet_controls quorvane_platform Qt6::Widgets)
