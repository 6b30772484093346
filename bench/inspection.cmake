# inspection_bench: one whole part (every item, both frames) and each item alone, against a
# plain memcpy of a frame, on one core.
add_executable(inspection_bench "${CMAKE_CURRENT_LIST_DIR}/inspection_bench.cpp")
target_link_libraries(inspection_bench PRIVATE torvane_inspection torvane_simparts
    benchmark::benchmark)
