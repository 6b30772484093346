cmake_minimum_required(VERSION 3.20)
# Fails when the link closure in LINKS_FILE (one name a line, written at configure time) holds
# any of FORBIDDEN: a floor that reaches a library it must not need.
file(STRINGS "${LINKS_FILE}" links)
set(found "")
foreach(name IN LISTS FORBIDDEN)
    if(name IN_LIST links)
        list(APPEND found ${name})
    endif()
endforeach()
if(found)
    message(FATAL_ERROR "${TARGET} links ${found}, which its floor must not need")
endif()
message(STATUS "${TARGET} links none of ${FORBIDDEN}")
