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

# Links a test, benchmark or tool against the product's shared code without compiling JUCE again:
# the JUCE modules are private to the shared-code library, so their include folders and
# definitions are taken over from it here.
function(taktiva_use_shared_code target)
    target_link_libraries(${target} PRIVATE Taktiva)
    target_include_directories(${target} PRIVATE
        $<TARGET_PROPERTY:Taktiva,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE
        $<TARGET_PROPERTY:Taktiva,COMPILE_DEFINITIONS>)
endfunction()
