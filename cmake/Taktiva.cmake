# Helpers shared by the product targets, the tests, the benchmarks and the tools.

# Subsystem folders whose sources make up the shared code of every deliverable.
set(TAKTIVA_SUBSYSTEM_DIRS
    foundation
    plugin
    sequencer
    sampler
    gui/kit
    processor
    gui/editor
    gui/pattern
    gui/sound)

# The engine: the subsystems that run without the interface, and the few interface-kit units the
# engine's state uses (keyboard bindings, scroll positions, update containers, optional parts).
set(TAKTIVA_ENGINE_DIRS
    foundation
    plugin
    sequencer
    sampler
    processor)
set(TAKTIVA_ENGINE_KIT_UNITS
    gui/kit/Keyboard
    gui/kit/OptionalComp
    gui/kit/Scrolling
    gui/kit/UpdateContainer)

# A build of the engine's suites and the fuzz harnesses only (the sanitizer builds) compiles the
# shared-code library from the engine alone: without the interface, the deliverables cannot be
# built there, nor the suites of the interface, the standalone program or the hosted plug-in.
option(TAKTIVA_ENGINE_ONLY "Build the shared-code library from the engine alone (no interface, no deliverables)" OFF)

# Links a test, benchmark or tool against the product's shared code without compiling JUCE again:
# the JUCE modules are private to the shared-code library, so their include folders and
# definitions are taken over from it here. A program also gets the embedded files (the
# registering initialisers of resources/EmbeddedResources.cpp and the data units), unless
# WITHOUT_RESOURCES is given: such a program registers what it needs itself.
function(taktiva_use_shared_code target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "WITHOUT_RESOURCES" "" "")
    target_link_libraries(${target} PRIVATE Taktiva)
    target_include_directories(${target} PRIVATE
        $<TARGET_PROPERTY:Taktiva,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE
        $<TARGET_PROPERTY:Taktiva,COMPILE_DEFINITIONS>)

    get_target_property(type ${target} TYPE)
    if(NOT arg_WITHOUT_RESOURCES AND type MATCHES "EXECUTABLE|MODULE_LIBRARY|SHARED_LIBRARY")
        target_link_libraries(${target} PRIVATE taktiva_embedded_resources)
    endif()
endfunction()

# Test and harness code runs little of its own: a build may compile it with an optimisation of
# its own (the sanitizer builds compile it without optimisation, which halves what the tests cost
# to build there; the product code they test keeps the build's optimisation). Call it where the
# target is made (source properties belong to a folder).
set(TAKTIVA_TEST_OPTIMIZATION "" CACHE STRING "Optimisation of the tests' own code (empty: the build's)")

function(taktiva_optimise_test_code target)
    if(NOT TAKTIVA_TEST_OPTIMIZATION)
        return()
    endif()
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
        if(source MATCHES "\\.cpp$")
            set_property(SOURCE "${source}" APPEND PROPERTY COMPILE_OPTIONS ${TAKTIVA_TEST_OPTIMIZATION})
        endif()
    endforeach()
endfunction()
