# torvane_add_test(NAME <name> LABEL <folder> SOURCES <files...> LIBS <targets...>)
# Builds one GoogleTest executable and registers its tests with CTest under the folder label.
# ENV: the tests' environment (default: QT_QPA_PLATFORM=offscreen). SERIAL: run alone.
# LOCK: a resource its tests hold while they run; tests holding the same one never overlap.
function(torvane_add_test)
    cmake_parse_arguments(T "SERIAL" "NAME;LABEL;TIMEOUT;LOCK" "SOURCES;LIBS;ENV" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
    set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
    target_compile_definitions(${T_NAME} PRIVATE
        TORVANE_STATION_DIR="${TORVANE_STATION_DIR}"
        TORVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    # ENV replaces the default environment; the list travels as one escaped property value.
    if(T_ENV)
        set(env ${T_ENV})
    else()
        set(env "QT_QPA_PLATFORM=offscreen")
    endif()
    string(REPLACE ";" "\\;" env "${env}")
    set(serial FALSE)
    if(T_SERIAL)
        set(serial TRUE)
    endif()
    set(lock "")
    if(T_LOCK)
        set(lock RESOURCE_LOCK ${T_LOCK})
    endif()
    gtest_discover_tests(${T_NAME}
        DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT} RUN_SERIAL ${serial} ENVIRONMENT "${env}"
                   ${lock})
endfunction()
