# simparts_bench: a simulated camera's cost per frame and per part, against a frame's memcpy.
add_executable(simparts_bench "${CMAKE_CURRENT_LIST_DIR}/simparts_bench.cpp")
target_link_libraries(simparts_bench PRIVATE torvane_simparts torvane_bench_baseline)
