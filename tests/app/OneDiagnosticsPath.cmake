# The station says its diagnostics one way: through Report (platform/Diagnostics.h), which
# prefixes the program's name and writes the program's log file as well. A message printed to
# stderr directly would never reach Log/Torvane_E.log (under the launcher stderr is /dev/null).
# Lists every station source that prints to stderr itself and fails on any.
# Run as: cmake -DSOURCE_DIR=<tree> -P OneDiagnosticsPath.cmake.
cmake_minimum_required(VERSION 3.20)
if(NOT SOURCE_DIR)
    message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
# The dashboard, the recorder, the test publisher, the I/O module and PLC simulators are programs of
# their own without the station's log.
file(GLOB_RECURSE app_files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/app/*.h" "${SOURCE_DIR}/app/*.cpp")
set(breaches "")
foreach(file IN LISTS app_files)
    if(file MATCHES "^app/plant/(dashboard|recorder|sim)/" OR file MATCHES "^app/machineio/iosim/" OR
       file MATCHES "^app/plc/plcsim/")
        continue()
    endif()
    file(READ "${SOURCE_DIR}/${file}" text)
    if(text MATCHES "fprintf\\([ \t\r\n]*stderr" OR text MATCHES "std::cerr")
        list(APPEND breaches "${file}")
    endif()
endforeach()
if(breaches)
    list(JOIN breaches "\n  " listed)
    message(FATAL_ERROR "writes to stderr past Report():\n  ${listed}")
endif()
