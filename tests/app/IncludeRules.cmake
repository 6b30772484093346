# The station's include rules (app/README.md), read from the sources:
#  1. only app/shell/ and app/mainview/ include TorvaneDoc.h, MainFrame.h or TorvaneView.h;
#  2. the lower libraries (capture/, imaging/, display/, alignment/, platform/, inspection/,
#     grabber/, process/) include nothing of app/;
#  3. a folder of app/ includes headers of its own floor or of floors below (the table
#     app_floors), never of a floor above;
#  4. the station core (app/core/) includes no Qt Widgets header.
# Run as: cmake -DSOURCE_DIR=<tree> -P IncludeRules.cmake. Lists every breach and fails on any.
cmake_minimum_required(VERSION 3.20)
if(NOT SOURCE_DIR)
    message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(top_headers TorvaneDoc.h MainFrame.h TorvaneView.h)
set(lower_folders capture imaging display alignment platform inspection grabber process)
# The floors of app/, bottom first: a folder (with its subfolders) and its floor.
set(app_floors
    messages=1 model=1 pattern=1
    config=2
    machineio=3 plc=3 shapes=3 history=3 users=3 health=3 align=3 plant=3
    inspect=4 results=4
    core=5
    views=6 teach=6
    shell=7 mainview=7)
set(widget_headers QWidget QDialog QLabel QMessageBox QApplication QMainWindow QMenu QPushButton
    QLineEdit QSplitter QTableWidget QToolBar QStatusBar QCheckBox QComboBox QSpinBox)
set(breaches "")

# The quoted and angled includes of a file, one list entry each (the written path).
function(read_includes file out)
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    set(paths "")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*" "\\1" path "${line}")
        list(APPEND paths "${path}")
    endforeach()
    set(${out} "${paths}" PARENT_SCOPE)
endfunction()

# Rule 1.
file(GLOB_RECURSE app_files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/app/*.h" "${SOURCE_DIR}/app/*.cpp")
foreach(file IN LISTS app_files)
    if(file MATCHES "^app/(shell|mainview)/")
        continue()
    endif()
    read_includes("${SOURCE_DIR}/${file}" paths)
    foreach(path IN LISTS paths)
        get_filename_component(name "${path}" NAME)
        if(name IN_LIST top_headers)
            list(APPEND breaches "${file} includes ${path} (only app/shell/ and app/mainview/ may)")
        endif()
    endforeach()
endforeach()

# Rule 2. A bare name counts as app/'s when a header of that name lies in app/ and none in the
# lower libraries (their include folders make such a name resolve to their own file).
set(app_headers "")
foreach(file IN LISTS app_files)
    if(file MATCHES "\\.h$")
        get_filename_component(name "${file}" NAME)
        list(APPEND app_headers "${name}")
    endif()
endforeach()
set(lower_files "")
set(lower_headers "")
foreach(folder IN LISTS lower_folders)
    file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}"
         "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.hpp" "${SOURCE_DIR}/${folder}/*.cpp")
    list(APPEND lower_files ${files})
    foreach(file IN LISTS files)
        if(file MATCHES "\\.h(pp)?$")
            get_filename_component(name "${file}" NAME)
            list(APPEND lower_headers "${name}")
        endif()
    endforeach()
endforeach()
foreach(file IN LISTS lower_files)
    read_includes("${SOURCE_DIR}/${file}" paths)
    foreach(path IN LISTS paths)
        get_filename_component(name "${path}" NAME)
        if(path MATCHES "^(\\.\\./)*app/")
            list(APPEND breaches "${file} includes ${path} (a lower library includes nothing of app/)")
        elseif(NOT path MATCHES "/" AND name IN_LIST app_headers AND NOT name IN_LIST lower_headers)
            list(APPEND breaches "${file} includes ${path}, a header of app/ (a lower library includes nothing of app/)")
        endif()
    endforeach()
endforeach()

# Rule 3. A header's floor is that of the app/ folder holding it (the lowest when several do);
# a name that a lower library also holds is theirs (rule 2 covers it).
function(floor_of folder out)
    set(floor "")
    foreach(entry IN LISTS app_floors)
        string(REPLACE "=" ";" pair "${entry}")
        list(GET pair 0 name)
        list(GET pair 1 number)
        if(name STREQUAL folder)
            set(floor ${number})
        endif()
    endforeach()
    set(${out} "${floor}" PARENT_SCOPE)
endfunction()
set(header_floors "")
foreach(file IN LISTS app_files)
    if(file MATCHES "^app/([^/]+)/.*\\.h$")
        floor_of("${CMAKE_MATCH_1}" floor)
        get_filename_component(name "${file}" NAME)
        if(floor AND NOT name IN_LIST lower_headers)
            list(APPEND header_floors "${name}=${floor}")
        endif()
    endif()
endforeach()
foreach(file IN LISTS app_files)
    if(NOT file MATCHES "^app/([^/]+)/")
        continue()
    endif()
    set(folder "${CMAKE_MATCH_1}")
    floor_of("${folder}" own)
    if(NOT own)
        # A new folder goes into the table, or its includes would go unchecked.
        list(APPEND breaches "${file}: app/${folder}/ has no floor in app_floors")
        continue()
    endif()
    read_includes("${SOURCE_DIR}/${file}" paths)
    foreach(path IN LISTS paths)
        get_filename_component(name "${path}" NAME)
        set(lowest "")
        foreach(entry IN LISTS header_floors)
            if(entry MATCHES "^(.+)=([0-9]+)$" AND CMAKE_MATCH_1 STREQUAL name)
                if(NOT lowest OR CMAKE_MATCH_2 LESS lowest)
                    set(lowest ${CMAKE_MATCH_2})
                endif()
            endif()
        endforeach()
        if(lowest AND lowest GREATER own)
            list(APPEND breaches "${file} includes ${path}, a header of floor ${lowest} (app/${folder}/ is on floor ${own}, and includes go down)")
        endif()
        # Rule 4.
        if(folder STREQUAL "core" AND (name IN_LIST widget_headers OR path MATCHES "^QtWidgets/"))
            list(APPEND breaches "${file} includes ${path}, a widget header (the core has no widget)")
        endif()
    endforeach()
endforeach()

if(breaches)
    list(LENGTH breaches count)
    foreach(breach IN LISTS breaches)
        message("include rule broken: ${breach}")
    endforeach()
    message(FATAL_ERROR "${count} include(s) break the station's rules (see app/README.md)")
endif()
message("include rules kept")
