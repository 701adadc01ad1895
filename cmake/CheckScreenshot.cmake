# Renders the editor of a new state, of a factory whole-state preset (unpacked by the first run)
# and of a new state with the randomizer module shown, with the screenshot tool into a scratch
# folder below HOME and fails unless each gives two PNG pictures of 1920 x 1080 and 960 x 540 that
# show more than one colour, the randomizer's differing from the new state's; a state file that
# does not exist is refused.
#   -DTOOL=<screenshot tool>
set(scratch "$ENV{HOME}/screenshots")
file(REMOVE_RECURSE "${scratch}")
file(MAKE_DIRECTORY "${scratch}")

function(check_png file width height)
    if(NOT EXISTS "${file}")
        message(FATAL_ERROR "no picture ${file}")
    endif()
    # The IHDR chunk: width and height as 4-byte big-endian numbers from byte 16.
    file(READ "${file}" header HEX OFFSET 16 LIMIT 8)
    string(SUBSTRING "${header}" 0 8 w)
    string(SUBSTRING "${header}" 8 8 h)
    math(EXPR w "0x${w}")
    math(EXPR h "0x${h}")
    if(NOT w EQUAL width OR NOT h EQUAL height)
        message(FATAL_ERROR "${file} is ${w} x ${h}, not ${width} x ${height}")
    endif()
    # A picture of one colour compresses to almost nothing.
    file(SIZE "${file}" bytes)
    if(bytes LESS 20000)
        message(FATAL_ERROR "${file} holds ${bytes} bytes: it shows next to nothing")
    endif()
endfunction()

foreach(name new preset randomizer)
    set(state "")
    set(option "")
    if(name STREQUAL "randomizer")
        set(option "--randomizer")
    endif()
    if(name STREQUAL "preset")
        file(GLOB_RECURSE state LIST_DIRECTORIES false "$ENV{HOME}/*/Boom Bap Crates.json" "/opt/Taktiva/*/Boom Bap Crates.json")
        if(NOT state)
            message(FATAL_ERROR "the factory preset 'Boom Bap Crates' was not unpacked")
        endif()
        list(GET state 0 state)
    endif()
    execute_process(COMMAND "${TOOL}" ${option} "${scratch}/${name}" ${state} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "the screenshot tool failed for the ${name} state")
    endif()
    check_png("${scratch}/${name}-1920x1080.png" 1920 1080)
    check_png("${scratch}/${name}-960x540.png" 960 540)
endforeach()

file(SHA256 "${scratch}/new-1920x1080.png" new_picture)
file(SHA256 "${scratch}/randomizer-1920x1080.png" randomizer_picture)
if(new_picture STREQUAL randomizer_picture)
    message(FATAL_ERROR "--randomizer drew the same picture as a new state")
endif()

execute_process(COMMAND "${TOOL}" "${scratch}/missing" "${scratch}/no-such-state.json"
    RESULT_VARIABLE result ERROR_VARIABLE error)
if(result EQUAL 0 OR NOT error MATCHES "no-such-state")
    message(FATAL_ERROR "a missing state file was not refused by name")
endif()
message(STATUS "pictures of a new state, a preset and the randomizer at 1920 x 1080 and 960 x 540")
