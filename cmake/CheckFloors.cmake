# The floors of the source tree, checked over the files' text:
# - the window (widgets/, browse/views/, dialogs/, settings/, shell/, web/) runs no SQL: it
#   includes no Qt SQL header, names no QSql class, takes no store connection, prepares or runs
#   no statement and holds no statement text; SQL lives in store/ and in browse/models/' queries;
# - the model library (store/, service/, recording/, playback/) includes no header of the UI
#   folders, widget-free ones included;
# - store/ includes no header of playback/, recording/, service/ or shell/.
# Known exceptions would be listed below, each with its reason (none is left); any other one
# fails.
#
# At configure time: include() this file and call velmora_check_floors(<source dir>).
# As a script: cmake -DSOURCE_DIR=<tree> -P cmake/CheckFloors.cmake (fails with the list).

set(VELMORA_WINDOW_FOLDERS widgets browse/views dialogs settings shell web)
set(VELMORA_LIBRARY_FOLDERS store service recording playback)
set(VELMORA_UI_HEADER_FOLDERS shell widgets browse dialogs settings skin_interface web)
set(VELMORA_ABOVE_STORE_FOLDERS playback recording service shell)

# "file|included header|reason": includes that may stay until their move is done.
set(VELMORA_FLOOR_EXCEPTIONS
)

# The store's own SQL helpers; the window reaches the store through Database's functions only.
set(VELMORA_STORE_SQL_HELPERS WriteTransaction SqlStatement SqlConnection RowWriter BulkWriteMap)

function(_velmora_floor_sources root folder out)
    file(GLOB_RECURSE _files LIST_DIRECTORIES false RELATIVE ${root}
        ${root}/${folder}/*.cpp ${root}/${folder}/*.h)
    set(${out} ${_files} PARENT_SCOPE)
endfunction()

# The included headers of `folders` in `text`, as "folder/…" paths.
function(_velmora_included text folders out)
    string(REPLACE ";" "|" _alternatives "${folders}")
    string(REGEX MATCHALL "#[ \t]*include[ \t]*[<\"](${_alternatives})/[^>\"]+[>\"]" _hits
        "${text}")
    set(_headers)
    foreach(_hit IN LISTS _hits)
        string(REGEX REPLACE "^#[ \t]*include[ \t]*[<\"]" "" _h "${_hit}")
        string(REGEX REPLACE "[>\"]$" "" _h "${_h}")
        list(APPEND _headers "${_h}")
    endforeach()
    set(${out} ${_headers} PARENT_SCOPE)
endfunction()

function(_velmora_allowed file header out)
    set(_ok FALSE)
    foreach(_entry IN LISTS VELMORA_FLOOR_EXCEPTIONS)
        string(REPLACE "|" ";" _parts "${_entry}")
        list(GET _parts 0 _file)
        list(GET _parts 1 _header)
        if(_file STREQUAL file AND _header STREQUAL header)
            set(_ok TRUE)
        endif()
    endforeach()
    set(${out} ${_ok} PARENT_SCOPE)
endfunction()

# Appends to `out` one line per broken floor under `root`.
function(velmora_floor_violations root out)
    set(_found)

    foreach(folder IN LISTS VELMORA_WINDOW_FOLDERS)
        _velmora_floor_sources(${root} ${folder} _files)
        foreach(f IN LISTS _files)
            file(READ ${root}/${f} _text)
            # Brackets and semicolons mean list syntax to CMake; the patterns need neither.
            string(REPLACE ";" " " _text "${_text}")
            string(REPLACE "[" "(" _text "${_text}")
            string(REPLACE "]" ")" _text "${_text}")
            string(TOLOWER "${_text}" _lower)
            set(_what)
            if(_text MATCHES "#[ \t]*include[ \t]*<((QtSql/)?(QtSql|QSql[A-Za-z]*))>")
                list(APPEND _what "includes <${CMAKE_MATCH_1}>")
            endif()
            if(_text MATCHES "QSql[A-Z][A-Za-z]*")
                list(APPEND _what "uses ${CMAKE_MATCH_0}")
            endif()
            string(REPLACE ";" "|" _helpers "${VELMORA_STORE_SQL_HELPERS}")
            if(_text MATCHES "#[ \t]*include[ \t]*[<\"]store/(${_helpers})\\.h")
                list(APPEND _what "includes the store's SQL helper ${CMAKE_MATCH_1}")
            endif()
            if(_text MATCHES "(\\.|->)connection\\(\\)")
                list(APPEND _what "takes a store connection")
            endif()
            if(_text MATCHES "(\\.|->)prepare\\(")
                list(APPEND _what "prepares a statement")
            endif()
            if(_text MATCHES "exec\\([ \t\n]*(QStringLiteral|QLatin1String|QString|u?\")")
                list(APPEND _what "runs a statement text")
            endif()
            if(_lower MATCHES "\"[ \t]*(select|insert|update|delete|replace|create|drop|alter|pragma|begin|commit|rollback|vacuum|attach)[ \t\n]")
                list(APPEND _what "holds SQL text (\"${CMAKE_MATCH_1} …\")")
            endif()
            foreach(w IN LISTS _what)
                list(APPEND _found "${f}: runs SQL in the window: ${w}")
            endforeach()
        endforeach()
    endforeach()

    foreach(folder IN LISTS VELMORA_LIBRARY_FOLDERS)
        _velmora_floor_sources(${root} ${folder} _files)
        foreach(f IN LISTS _files)
            file(READ ${root}/${f} _text)
            string(REPLACE ";" " " _text "${_text}")
            _velmora_included("${_text}" "${VELMORA_UI_HEADER_FOLDERS}" _ui)
            foreach(h IN LISTS _ui)
                _velmora_allowed(${f} ${h} _ok)
                if(NOT _ok)
                    list(APPEND _found "${f}: the model library includes the UI header ${h}")
                endif()
            endforeach()
            if(folder STREQUAL "store")
                _velmora_included("${_text}" "${VELMORA_ABOVE_STORE_FOLDERS}" _above)
                foreach(h IN LISTS _above)
                    _velmora_allowed(${f} ${h} _ok)
                    if(NOT _ok)
                        list(APPEND _found "${f}: the store includes ${h} from a floor above it")
                    endif()
                endforeach()
            endif()
        endforeach()
    endforeach()

    set(${out} ${_found} PARENT_SCOPE)
endfunction()

function(velmora_check_floors root)
    velmora_floor_violations(${root} _found)
    if(_found)
        list(JOIN _found "\n  " _lines)
        message(FATAL_ERROR "The floors of the source tree are broken:\n  ${_lines}\n"
            "SQL belongs to store/ (and browse/models/' queries); see docs/architecture.md.")
    endif()
    # An exception whose include went away is stale: say so, so that the list shrinks with the
    # move instead of hiding a later return of the include.
    foreach(_entry IN LISTS VELMORA_FLOOR_EXCEPTIONS)
        string(REPLACE "|" ";" _parts "${_entry}")
        list(GET _parts 0 _file)
        list(GET _parts 1 _header)
        if(NOT EXISTS ${root}/${_file})
            continue()
        endif()
        file(READ ${root}/${_file} _text)
        string(FIND "${_text}" "${_header}" _at)
        if(_at EQUAL -1)
            message(WARNING "cmake/CheckFloors.cmake: ${_file} no longer includes ${_header}; "
                "drop the exception")
        endif()
    endforeach()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    if(NOT SOURCE_DIR)
        message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<tree> -P ${CMAKE_CURRENT_LIST_FILE}")
    endif()
    velmora_check_floors(${SOURCE_DIR})
    message(STATUS "floors: ${SOURCE_DIR} keeps them")
endif()
