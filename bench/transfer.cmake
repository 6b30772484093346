# transfer_bench: frame puts, mirror and display painting against a plain memcpy of a frame.
add_executable(transfer_bench "${CMAKE_CURRENT_LIST_DIR}/transfer_bench.cpp")
target_link_libraries(transfer_bench PRIVATE torvane_imaging benchmark::benchmark Qt6::Widgets)
