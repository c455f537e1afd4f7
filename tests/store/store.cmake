# The second process of the store's concurrency test: it links only the shared core library, as
# the timer helper does.
add_executable(store_reader_process ${CMAKE_CURRENT_LIST_DIR}/reader_process.cpp)
set_target_properties(store_reader_process PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
target_link_libraries(store_reader_process PRIVATE velmora_core Qt6::Sql)
add_dependencies(store_concurrency store_reader_process)
target_compile_definitions(store_concurrency PRIVATE
    STORE_READER_PROCESS="$<TARGET_FILE:store_reader_process>")
