# The program the detached-start test starts: it reports the descriptors it was given.
if(TARGET shell_detachedstart)
    add_executable(shell_descriptor_report ${CMAKE_CURRENT_LIST_DIR}/descriptor_report.cpp)
    set_target_properties(shell_descriptor_report PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
    add_dependencies(shell_detachedstart shell_descriptor_report)
    target_compile_definitions(shell_detachedstart PRIVATE
        DESCRIPTOR_REPORT="$<TARGET_FILE:shell_descriptor_report>")
endif()
