# The floors of the source tree (cmake/CheckFloors.cmake): the tree keeps them, and the check
# fails on each kind of planted breach.
add_test(NAME floors_tree COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
    -P ${CMAKE_SOURCE_DIR}/cmake/CheckFloors.cmake)
foreach(_case clean window_include window_statement window_connection window_text
        model_ui_header store_above store_new_exception_file)
    add_test(NAME floors_probe_${_case} COMMAND ${CMAKE_COMMAND} -DCASE=${_case}
        -DCHECK=${CMAKE_SOURCE_DIR}/cmake/CheckFloors.cmake
        -DWORK_DIR=${CMAKE_BINARY_DIR}/tests/floors-probe/${_case}
        -P ${CMAKE_CURRENT_LIST_DIR}/probe/FloorProbe.cmake)
endforeach()
