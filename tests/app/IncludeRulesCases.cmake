# The include check against small trees with one include each: it must refuse every breach and
# pass what the rules allow. Run as: cmake -DCHECK=<IncludeRules.cmake> -DWORK_DIR=<dir> -P ...
cmake_minimum_required(VERSION 3.20)
set(cases
    # file | the include it holds | expected: breach or kept
    "app/views/CameraView.cpp|#include \"TorvaneDoc.h\"|breach"
    "app/teach/Sheet.h|#include \"../shell/MainFrame.h\"|breach"
    "app/health/Mark.cpp|  #  include <TorvaneView.h>|breach"
    "app/shell/MainFrame.cpp|#include \"TorvaneView.h\"|kept"
    "app/mainview/TorvaneView.cpp|#include \"TorvaneDoc.h\"|kept"
    "imaging/Files.cpp|#include \"app/config/SetupFile.h\"|breach"
    "platform/Spawn.cpp|#include \"ProductSettings.h\"|breach"
    "inspection/Gauge.cpp|#include \"CCDViews.h\"|breach"
    "capture/Slot.cpp|#include \"capture/FrameSection.h\"|kept"
    "imaging/Files.cpp|#include \"../app/config/SetupFile.h\"|breach"
    "display/Imlux.cpp|#include \"Common.h\"|kept"
    "capture/Sink.cpp|#include <gst/app/gstappsink.h>|kept"
    "launcher/Main.cpp|#include \"AboutDlg.h\"|kept"
    "grabber/Kit.cpp|#include \"SetupFile.h\"|breach"
    "process/Kill.cpp|#include \"../app/shell/AboutDlg.h\"|breach"
    "app/config/Keys.cpp|#include \"StationCore.h\"|breach"
    "app/inspect/Runner.cpp|#include \"../views/CCDViews.h\"|breach"
    "app/core/Core.cpp|#include <QWidget>|breach"
    "app/core/Core.cpp|#include \"ProductSettings.h\"|kept"
    "app/views/Pane.cpp|#include \"StationCore.h\"|kept"
    "app/teach/Page.cpp|#include \"CCDViews.h\"|kept"
    "app/newfolder/Thing.cpp|#include \"ProductSettings.h\"|breach"
)
# Headers every case tree holds: app's own, and one name that app/ and a lower library share.
set(common_files
    app/shell/TorvaneDoc.h app/shell/MainFrame.h app/mainview/TorvaneView.h
    app/config/ProductSettings.h app/config/SetupFile.h app/views/CCDViews.h app/shell/AboutDlg.h
    app/views/Common.h display/Common.h capture/FrameSection.h app/core/StationCore.h)

set(failures 0)
set(index 0)
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 file)
    list(GET fields 1 include)
    list(GET fields 2 expected)
    set(tree "${WORK_DIR}/case${index}")
    file(REMOVE_RECURSE "${tree}")
    foreach(header IN LISTS common_files)
        file(WRITE "${tree}/${header}" "#pragma once\n")
    endforeach()
    file(WRITE "${tree}/${file}" "// case\n${include}\nint x;\n")
    execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${tree} -P "${CHECK}"
                    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(result EQUAL 0)
        set(got kept)
    else()
        set(got breach)
    endif()
    if(NOT got STREQUAL expected)
        message("case ${index}: ${file} with '${include}': expected ${expected}, got ${got}\n${out}")
        math(EXPR failures "${failures} + 1")
    elseif(got STREQUAL "breach" AND NOT out MATCHES "${file}")
        message("case ${index}: the breach does not name ${file}:\n${out}")
        math(EXPR failures "${failures} + 1")
    endif()
    math(EXPR index "${index} + 1")
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}")
if(failures GREATER 0)
    message(FATAL_ERROR "${failures} case(s) of the include check went wrong")
endif()
