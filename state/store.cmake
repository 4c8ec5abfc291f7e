# The store's fields and creation, the status poll, Quick look, page loading, and the records
# and loads it keeps for other subsystems.
list(APPEND STATE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/AppUpdate.h
  ${CMAKE_CURRENT_LIST_DIR}/AppUpdate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CancelToken.h
  ${CMAKE_CURRENT_LIST_DIR}/ChangesRecords.h
  ${CMAKE_CURRENT_LIST_DIR}/ChangesRecords.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DeveloperModeSwitch.h
  ${CMAKE_CURRENT_LIST_DIR}/DeveloperModeSwitch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EngineReads.h
  ${CMAKE_CURRENT_LIST_DIR}/FailureText.h
  ${CMAKE_CURRENT_LIST_DIR}/PlaceRecords.h
  ${CMAKE_CURRENT_LIST_DIR}/PlaceRecords.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Published.h
  ${CMAKE_CURRENT_LIST_DIR}/StatusRefresh.h
  ${CMAKE_CURRENT_LIST_DIR}/StatusRefresh.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Store.h
  ${CMAKE_CURRENT_LIST_DIR}/Store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StoreChoices.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StorePageLoading.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StoreQuickLook.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StoreServers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StoreStatus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StoreTry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TrialStatus.h
  ${CMAKE_CURRENT_LIST_DIR}/TrialStatus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WayBackState.h
  ${CMAKE_CURRENT_LIST_DIR}/WayBackState.cpp)
