# Every text the station shows through tr() has a finished Chinese translation in
# resources/torvane_zh.ts: lupdate is run over app/ and launcher/ into a copy of the file, and any text it adds
# or leaves unfinished fails the check, naming the text.
# Arguments: -DLUPDATE=<lupdate> -DSOURCE_DIR=<project> -DWORK_DIR=<scratch folder>
file(MAKE_DIRECTORY "${WORK_DIR}")
set(copy "${WORK_DIR}/torvane_zh_check.ts")
configure_file("${SOURCE_DIR}/resources/torvane_zh.ts" "${copy}" COPYONLY)
execute_process(
    COMMAND "${LUPDATE}" -no-obsolete -locations none app launcher -ts "${copy}"
    WORKING_DIRECTORY "${SOURCE_DIR}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "lupdate failed: ${output}")
endif()
file(READ "${copy}" ts)
string(REGEX MATCHALL "<source>[^<]*</source>[ \r\n\t]*<translation type=\"unfinished\"" missing "${ts}")
if(missing)
    list(LENGTH missing count)
    string(REGEX REPLACE "[ \r\n\t]*<translation type=\"unfinished\"" "" missing "${missing}")
    string(REPLACE ";" "\n  " missing "${missing}")
    message(FATAL_ERROR "${count} text(s) shown by the station have no Chinese translation in "
                        "resources/torvane_zh.ts:\n  ${missing}")
endif()
message(STATUS "every station text has its Chinese translation")
