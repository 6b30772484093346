# plant_bench: what one published part costs the station (its message built on the GUI thread,
# queued to disk and acknowledged on the publisher's thread), against a frame's memcpy.
add_executable(plant_bench "${CMAKE_CURRENT_LIST_DIR}/plant_bench.cpp")
target_link_libraries(plant_bench PRIVATE torvane_plant torvane_bench_baseline)

# plant_dashboard_bench: the dashboard flooded with thousands of new station ids.
add_executable(plant_dashboard_bench "${CMAKE_CURRENT_LIST_DIR}/plant_dashboard_bench.cpp")
target_link_libraries(plant_dashboard_bench PRIVATE torvane_plant_board torvane_bench_baseline)
