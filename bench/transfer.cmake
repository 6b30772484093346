# transfer_bench: frame puts, mirror and display painting (a bare display, a camera view, and a
# camera view with its target blended on top) against a plain memcpy of a frame.
add_executable(transfer_bench "${CMAKE_CURRENT_LIST_DIR}/transfer_bench.cpp"
    "${PROJECT_SOURCE_DIR}/app/shell/BuildLanguage.cpp")
target_compile_definitions(transfer_bench PRIVATE TORVANE_LANGUAGE_CODE=1)
target_link_libraries(transfer_bench PRIVATE torvane_station torvane_bench_baseline Qt6::Widgets)
