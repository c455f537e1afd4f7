# Installs the build into a throw-away prefix and checks the desktop entry and its icons: the
# entry passes desktop-file-validate, starts the installed program and handles "vlradio" links;
# the AppStream file validates and the manual pages are there; every file is in the manifest.
# Nothing is put where the desktop looks.
# -DBUILD_DIR=… -DPREFIX=… -DBINDIR=… -DDATADIR=… -DMANDIR=… -DHAS_PROGRAM=ON|OFF
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${err}")
endif()

set(entry "${PREFIX}/${DATADIR}/applications/velmora.desktop")
if(NOT EXISTS "${entry}")
    message(FATAL_ERROR "missing after install: ${entry}")
endif()
foreach(size 16 32 48 128 256 512)
    set(icon "${PREFIX}/${DATADIR}/icons/hicolor/${size}x${size}/apps/velmora.png")
    if(NOT EXISTS "${icon}")
        message(FATAL_ERROR "missing after install: ${icon}")
    endif()
endforeach()

find_program(validate desktop-file-validate REQUIRED)
execute_process(COMMAND "${validate}" "${entry}" RESULT_VARIABLE rc OUTPUT_VARIABLE out
    ERROR_VARIABLE out)
if(NOT rc EQUAL 0 OR out MATCHES "error")
    message(FATAL_ERROR "desktop-file-validate: ${out}")
endif()

file(STRINGS "${entry}" lines)
foreach(wanted "Exec=${PREFIX}/${BINDIR}/velmora %u" "MimeType=x-scheme-handler/vlradio;"
        "Icon=velmora" "Type=Application")
    if(NOT wanted IN_LIST lines)
        message(FATAL_ERROR "${entry} lacks '${wanted}'")
    endif()
endforeach()
if(HAS_PROGRAM AND NOT EXISTS "${PREFIX}/${BINDIR}/velmora")
    message(FATAL_ERROR "the entry names ${PREFIX}/${BINDIR}/velmora, which was not installed")
endif()

# What software centres and man find.
set(metainfo "${PREFIX}/${DATADIR}/metainfo/velmora.metainfo.xml")
foreach(file "${metainfo}" "${PREFIX}/${MANDIR}/man1/velmora.1"
        "${PREFIX}/${MANDIR}/man1/velmoraTimer.1")
    if(NOT EXISTS "${file}")
        message(FATAL_ERROR "missing after install: ${file}")
    endif()
endforeach()
find_program(appstreamcli appstreamcli)
if(appstreamcli)
    execute_process(COMMAND "${appstreamcli}" validate --no-net "${metainfo}"
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "appstreamcli validate: ${out}")
    endif()
    file(READ "${metainfo}" component)
    if(NOT component MATCHES "<launchable type=\"desktop-id\">velmora.desktop</launchable>")
        message(FATAL_ERROR "${metainfo} does not launch velmora.desktop")
    endif()
else()
    message(STATUS "appstreamcli not installed: the AppStream file is not validated")
endif()

# Everything installed is in the manifest, so removing what it lists leaves nothing behind.
file(STRINGS "${BUILD_DIR}/install_manifest.txt" manifest)
file(GLOB_RECURSE installed LIST_DIRECTORIES false "${PREFIX}/*")
foreach(file IN LISTS installed)
    if(NOT file IN_LIST manifest)
        message(FATAL_ERROR "installed but not in install_manifest.txt: ${file}")
    endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")
