# recorder_history_bench: the plant view's queries (yield per station for a week, a week's
# Cp/Cpk of one item across stations, both from the rollup) and one part by its key, against a
# database that bench/recorder_history.sh fills; TORVANE_BENCH_DB is its connection string.
add_executable(recorder_history_bench "${CMAKE_CURRENT_LIST_DIR}/recorder_history_bench.cpp")
target_link_libraries(recorder_history_bench PRIVATE torvane_plant_history torvane_bench_baseline)
