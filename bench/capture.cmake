# capture_bench: the cost of moving one frame into its slot of the frame section.
add_executable(capture_bench ${CMAKE_CURRENT_LIST_DIR}/capture_bench.cpp)
target_link_libraries(capture_bench PRIVATE torvane_capture torvane_bench_baseline)
