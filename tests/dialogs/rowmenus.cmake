# The row-menu tests share a kit header whose URL recorder needs the meta-object compiler.
file(GLOB _rowmenu_tests ${CMAKE_CURRENT_LIST_DIR}/tst_rowmenus*.cpp)
foreach(t IN LISTS _rowmenu_tests)
    get_filename_component(_base ${t} NAME_WE)
    string(REGEX REPLACE "^tst_" "" _base ${_base})
    target_sources(dialogs_${_base} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/RowMenuTestKit.h)
endforeach()
