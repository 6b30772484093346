# station_bench: one frame tick of the station (both camera slots into their views, then the
# repaint of both views) against a plain memcpy of a frame.
add_executable(station_bench "${CMAKE_CURRENT_LIST_DIR}/station_bench.cpp"
    "${PROJECT_SOURCE_DIR}/app/shell/BuildLanguage.cpp")
target_compile_definitions(station_bench PRIVATE TORVANE_LANGUAGE_CODE=1
    TORVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
target_link_libraries(station_bench PRIVATE torvane_station torvane_bench_baseline)
