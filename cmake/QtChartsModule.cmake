# Qt Charts (history window). Debian's qt6-charts-dev config needs Qt6OpenGL's CMake files
# (libqt6opengl6-dev), which the package does not pull in; without them the library and its
# headers are still usable, so they are found directly and wrapped as Qt6::Charts.
find_package(Qt6 QUIET COMPONENTS Charts)
if(NOT TARGET Qt6::Charts)
    find_path(TORVANE_QTCHARTS_INCLUDE QtCharts/QChartView
        PATHS /usr/include/x86_64-linux-gnu/qt6 /usr/include/qt6 REQUIRED)
    find_library(TORVANE_QTCHARTS_LIBRARY NAMES Qt6Charts REQUIRED)
    add_library(Qt6::Charts SHARED IMPORTED)
    set_target_properties(Qt6::Charts PROPERTIES
        IMPORTED_LOCATION "${TORVANE_QTCHARTS_LIBRARY}"
        INTERFACE_INCLUDE_DIRECTORIES "${TORVANE_QTCHARTS_INCLUDE};${TORVANE_QTCHARTS_INCLUDE}/QtCharts"
        INTERFACE_LINK_LIBRARIES "Qt6::Widgets")
    message(STATUS "Qt Charts found without its CMake package (install libqt6opengl6-dev for it)")
endif()
