# history_kill_probe: kill -9 of a process while its part log writer writes, 50 times; the
# database must open and pass integrity_check each time, and says what was lost.
add_executable(history_kill_probe "${CMAKE_CURRENT_LIST_DIR}/history_kill_probe.cpp")
target_link_libraries(history_kill_probe PRIVATE torvane_history)
