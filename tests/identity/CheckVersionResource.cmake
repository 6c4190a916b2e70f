# Makes the Windows version resource from the plug-in's configuration with the same tool and the
# same input a Windows build uses, and checks what it holds. Run by CTest:
#   cmake -DJUCEAIDE=... -DINFO_FILE=... -DOUTPUT=... -P CheckVersionResource.cmake

execute_process(COMMAND "${JUCEAIDE}" rcfile "${INFO_FILE}" "${OUTPUT}" RESULT_VARIABLE result)

if(NOT result EQUAL 0)
    message(FATAL_ERROR "juceaide rcfile failed (${result})")
endif()

file(READ "${OUTPUT}" resource)

set(expected
    "FILEVERSION  2,5,4,0"
    "BLOCK \"040904E4\""
    "VALUE \"CompanyName\",  \"PELLARINE\\0\""
    "VALUE \"FileDescription\",  \"Casmira\\0\""
    "VALUE \"FileVersion\",  \"2.5.4\\0\""
    "VALUE \"ProductName\",  \"Casmira\\0\""
    "VALUE \"ProductVersion\",  \"2.5.4\\0\""
    "VALUE \"Translation\", 0x409, 1252")

foreach(line IN LISTS expected)
    string(FIND "${resource}" "${line}" position)

    if(position EQUAL -1)
        message(FATAL_ERROR "The version resource lacks: ${line}\n--- resource ---\n${resource}")
    endif()
endforeach()

# Nothing beyond the five strings (a copyright line, say) may appear in the table.
string(REGEX MATCHALL "VALUE \"[A-Za-z]+\"" values "${resource}")
list(LENGTH values count)

if(NOT count EQUAL 6)
    message(FATAL_ERROR "Expected five strings and the translation, found: ${values}")
endif()

message(STATUS "Version resource holds the product's identity")
