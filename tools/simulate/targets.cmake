# vellamor-simulate: whole battles headless through the battle's own update. The runner is a
# library of its own so that the benchmark measures the same code.
add_library(vellamor_simulate STATIC ${PROJECT_SOURCE_DIR}/tools/simulate/simulate_run.cpp)
target_link_libraries(vellamor_simulate PUBLIC vellamor_all)
target_include_directories(vellamor_simulate PUBLIC ${PROJECT_SOURCE_DIR})
add_executable(vellamor-simulate ${PROJECT_SOURCE_DIR}/tools/simulate/simulate_main.cpp)
target_link_libraries(vellamor-simulate PRIVATE vellamor_simulate)
set_target_properties(vellamor-simulate PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VELLAMOR_BIN_DIR})
