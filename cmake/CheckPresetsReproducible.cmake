# Builds the factory preset archives again into a scratch folder below HOME and fails unless each
# has the same bytes as the one the build embedded.
#   -DTOOL=<preset tool> -DDEFINITIONS=<folder of the definitions> -DBUILT=<folder of the built archives>
set(scratch "$ENV{HOME}/reproduced-presets")
file(REMOVE_RECURSE "${scratch}")

execute_process(
    COMMAND "${TOOL}" "${DEFINITIONS}" "${scratch}/presets" "${scratch}/presets.stamp"
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "building the preset archives failed")
endif()

# Every archive the build embedded is built again.
file(GLOB built RELATIVE "${BUILT}" "${BUILT}/*.zip")
list(LENGTH built count)
if(count EQUAL 0)
    message(FATAL_ERROR "no archive built")
endif()
foreach(name IN LISTS built)
    if(NOT EXISTS "${scratch}/presets/${name}")
        message(FATAL_ERROR "${name} was not built again")
    endif()
    file(SHA256 "${scratch}/presets/${name}" again)
    file(SHA256 "${BUILT}/${name}" embedded)
    if(NOT again STREQUAL embedded)
        message(FATAL_ERROR "${name} differs from the embedded archive")
    endif()
endforeach()
message(STATUS "${count} archives: the same bytes")
file(REMOVE_RECURSE "${scratch}")
