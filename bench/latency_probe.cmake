# latency_probe: slot changed -> screen changed of a running station on an X server (Xlib).
find_package(X11)
if(X11_FOUND)
    add_executable(latency_probe "${CMAKE_CURRENT_LIST_DIR}/latency_probe.cpp"
        "${CMAKE_CURRENT_LIST_DIR}/ProbeSections.cpp")
    target_link_libraries(latency_probe PRIVATE torvane_frames X11::X11)
else()
    message(STATUS "latency_probe is not built: Xlib headers are missing (libx11-dev)")
endif()
