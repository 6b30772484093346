# alignment_bench: one alignment estimate of a 640 x 480 pair (and of a live frame against a
# prepared target) against a plain memcpy of a frame, on one core.
add_executable(alignment_bench "${CMAKE_CURRENT_LIST_DIR}/alignment_bench.cpp")
target_link_libraries(alignment_bench PRIVATE torvane_alignment torvane_simparts torvane_bench_baseline)
