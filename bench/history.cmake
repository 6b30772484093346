# history_bench: the part log's insert rate, the trend's latest values and Cp/Cpk over a day
# in a large Results.db, an hour exported, and its size per million parts, against a frame's memcpy.
add_executable(history_bench "${CMAKE_CURRENT_LIST_DIR}/history_bench.cpp")
target_link_libraries(history_bench PRIVATE torvane_history torvane_bench_baseline)
