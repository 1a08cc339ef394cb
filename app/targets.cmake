add_executable(vellamor ${PROJECT_SOURCE_DIR}/app/main.cpp)
target_link_libraries(vellamor PRIVATE vellamor_all Threads::Threads)
set_target_properties(vellamor PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VELLAMOR_GAME_DIR})
