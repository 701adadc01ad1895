# Renders the factory content again into a scratch folder below HOME and fails unless every file
# has the same bytes as the one the build embedded.
#   -DTOOL=<content tool> -DLISTS=<folder of the lists> -DBUILT=<folder of the built content>
set(scratch "$ENV{HOME}/reproduced-content")
file(REMOVE_RECURSE "${scratch}")

foreach(pair "samples;FactorySamples.txt" "impulses;ImpulseResponses.txt" "midi;MidiFiles.txt")
    list(GET pair 0 kind)
    list(GET pair 1 list_file)
    execute_process(
        COMMAND "${TOOL}" ${kind} "${LISTS}/${list_file}" "${scratch}/${kind}" "${scratch}/${kind}.stamp"
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "rendering ${kind} failed")
    endif()

    file(GLOB rendered RELATIVE "${scratch}/${kind}" "${scratch}/${kind}/*")
    list(LENGTH rendered count)
    if(count EQUAL 0)
        message(FATAL_ERROR "nothing rendered for ${kind}")
    endif()
    foreach(name IN LISTS rendered)
        file(SHA256 "${scratch}/${kind}/${name}" again)
        file(SHA256 "${BUILT}/${kind}/${name}" built)
        if(NOT again STREQUAL built)
            message(FATAL_ERROR "${kind}/${name} differs from the embedded file")
        endif()
    endforeach()
    message(STATUS "${count} ${kind}: the same bytes")
endforeach()
file(REMOVE_RECURSE "${scratch}")
