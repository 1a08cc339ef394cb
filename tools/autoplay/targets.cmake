# vellamor-autoplay: the real game on the headless backend with scripted input and captures.
file(GLOB _autoplay_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/autoplay/*.cpp)
add_executable(vellamor-autoplay ${_autoplay_sources})
target_link_libraries(vellamor-autoplay PRIVATE vellamor_all Threads::Threads)
set_target_properties(vellamor-autoplay PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VELLAMOR_BIN_DIR})
