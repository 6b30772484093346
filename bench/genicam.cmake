# genicam_bench: converting one 640 x 480 GenICam frame to the slot's B G R picture.
add_executable(genicam_bench ${CMAKE_CURRENT_LIST_DIR}/genicam_bench.cpp)
target_link_libraries(genicam_bench PRIVATE torvane_capture torvane_bench_baseline)

# trigger_probe: TriggerSoftware requested -> frame in the slot, against a running Lensway.exe.
add_executable(trigger_probe ${CMAKE_CURRENT_LIST_DIR}/trigger_probe.cpp)
target_link_libraries(trigger_probe PRIVATE torvane_frames)
