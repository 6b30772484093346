# modbus_bench: the remote I/O module's input edge to the trigger on the GUI thread, and the
# link thread's CPU while it polls, against torvane-io-sim in a process of its own.
add_executable(modbus_bench "${CMAKE_CURRENT_LIST_DIR}/modbus_bench.cpp")
target_link_libraries(modbus_bench PRIVATE torvane_machineio torvane_bench_baseline)
target_include_directories(modbus_bench PRIVATE "${PROJECT_SOURCE_DIR}/tests/support")
target_compile_definitions(modbus_bench PRIVATE TORVANE_IO_SIM="$<TARGET_FILE:torvane-io-sim>")
add_dependencies(modbus_bench torvane-io-sim)
