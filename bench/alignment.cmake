# alignment_bench: one alignment estimate of a 640 x 480 pair (and of a live frame against a
# prepared target) against a plain memcpy of a frame, on one core.
add_executable(alignment_bench "${CMAKE_CURRENT_LIST_DIR}/alignment_bench.cpp"
    "${PROJECT_SOURCE_DIR}/capture/SimulatedScene.cpp")
target_include_directories(alignment_bench PRIVATE "${PROJECT_SOURCE_DIR}/capture")
target_link_libraries(alignment_bench PRIVATE torvane_alignment benchmark::benchmark)
