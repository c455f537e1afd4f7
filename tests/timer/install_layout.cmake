# Installs the build into a throw-away prefix and checks that the timer helper, the wake helper
# and the wake helper's unit, bus and polkit files are laid out and name the installed program.
# Nothing is put where the system looks.
# -DBUILD_DIR=… -DPREFIX=… -DLIBEXECDIR=… -DDATADIR=… -DSBINDIR=… -DBINDIR=…
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${err}")
endif()

set(helper "${PREFIX}/${LIBEXECDIR}/velmora/velmoraWakeHelper")
set(unit "${PREFIX}/lib/systemd/system/velmora-wakehelper.service")
set(activation "${PREFIX}/${DATADIR}/dbus-1/system-services/net.velmora.WakeHelper.service")
foreach(f "${PREFIX}/${BINDIR}/velmoraTimer" "${helper}" "${unit}" "${activation}"
        "${PREFIX}/${DATADIR}/dbus-1/system.d/net.velmora.WakeHelper.conf"
        "${PREFIX}/${DATADIR}/polkit-1/actions/net.velmora.wakehelper.policy"
        "${PREFIX}/${SBINDIR}/velmora-install-wake-helper")
    if(NOT EXISTS "${f}")
        message(FATAL_ERROR "missing after install: ${f}")
    endif()
endforeach()

file(STRINGS "${unit}" unit_lines)
foreach(wanted "ExecStart=${helper}" "CapabilityBoundingSet=CAP_WAKE_ALARM"
        "BusName=net.velmora.WakeHelper")
    if(NOT wanted IN_LIST unit_lines)
        message(FATAL_ERROR "${unit} lacks '${wanted}'")
    endif()
endforeach()
if("ProtectClock=yes" IN_LIST unit_lines)
    message(FATAL_ERROR "${unit}: ProtectClock takes CAP_WAKE_ALARM away")
endif()
file(STRINGS "${activation}" activation_lines)
foreach(wanted "Exec=${helper}" "User=root" "SystemdService=velmora-wakehelper.service")
    if(NOT wanted IN_LIST activation_lines)
        message(FATAL_ERROR "${activation} lacks '${wanted}'")
    endif()
endforeach()
file(READ "${PREFIX}/${SBINDIR}/velmora-install-wake-helper" script)
if(NOT script MATCHES "prefix='${PREFIX}'")
    message(FATAL_ERROR "the install script does not name the prefix ${PREFIX}")
endif()

# The root script refuses sources that someone other than root could have changed: here one
# made writable by everybody, and, unless the test runs as root, all of them owned by the user.
set(action "${PREFIX}/${DATADIR}/polkit-1/actions/net.velmora.wakehelper.policy")
file(CHMOD "${action}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ WORLD_WRITE)
execute_process(COMMAND sh "${PREFIX}/${SBINDIR}/velmora-install-wake-helper" --check
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0)
    message(FATAL_ERROR "the install script accepted a source writable by others: ${out}")
endif()
string(FIND "${err}" "refused: ${action} is writable by others" at)
if(at LESS 0)
    message(FATAL_ERROR "the install script did not name the writable source: ${err}")
endif()
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT uid STREQUAL "0")
    string(FIND "${err}" "refused: ${helper} is not owned by root" at)
    if(at LESS 0)
        message(FATAL_ERROR "the install script took a helper not owned by root: ${err}")
    endif()
endif()
file(REMOVE_RECURSE "${PREFIX}")
