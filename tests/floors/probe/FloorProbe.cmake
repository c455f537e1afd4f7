# Not included by tests/CMakeLists.txt: a script the floors_probe_ tests run (-P).
# Runs the floor check over a small tree of its own: a clean one, or one with one breach planted,
# and expects the check to pass on the clean tree and to fail, naming the breach, on every other.
# -DCASE=… -DCHECK=<cmake/CheckFloors.cmake> -DWORK_DIR=<scratch folder>
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK_DIR}")

# The clean tree: a dialog asking the store, a store file including the ground floor, a model file.
file(WRITE "${WORK_DIR}/dialogs/Probe.cpp" [=[
#include "dialogs/Probe.h"

#include "store/Database.h"

int Probe::ruleOf(int id) const
{
    // A dialog that asks; exec() of a dialog is no statement.
    m_menu->exec(QCursor::pos());
    return Database::instance()->RepeatRuleOf(id);
}
]=])
file(WRITE "${WORK_DIR}/store/DatabaseVersion.cpp" [=[
#include "store/Database.h"

#include "core/SkinVersion.h"
]=])
file(WRITE "${WORK_DIR}/recording/Probe.cpp" [=[
#include "recording/Probe.h"

#include "store/Database.h"
]=])
file(WRITE "${WORK_DIR}/browse/models/ProbeModel.cpp" [=[
#include <QSqlQuery>

static const char *kSql = "select id from pdb_sendungen where status = ?";
]=])

set(expected "")
if(CASE STREQUAL "window_include")
    file(APPEND "${WORK_DIR}/dialogs/Probe.cpp" "#include <QSqlQuery>\n")
    set(expected "dialogs/Probe.cpp: runs SQL in the window: includes <QSqlQuery>")
elseif(CASE STREQUAL "window_statement")
    file(WRITE "${WORK_DIR}/shell/Probe.cpp" [=[
void probe(Store *store)
{
    auto q = store->query();
    q.prepare(queryText());
}
]=])
    set(expected "shell/Probe.cpp: runs SQL in the window: prepares a statement")
elseif(CASE STREQUAL "window_connection")
    file(WRITE "${WORK_DIR}/widgets/Probe.cpp" [=[
void probe()
{
    Database::instance()->connection().exec(text);
}
]=])
    set(expected "widgets/Probe.cpp: runs SQL in the window: takes a store connection")
elseif(CASE STREQUAL "window_text")
    file(WRITE "${WORK_DIR}/browse/views/Probe.cpp" [=[
const QString text = QStringLiteral(
    "DELETE from logos where url = ?");
]=])
    set(expected "browse/views/Probe.cpp: runs SQL in the window: holds SQL text")
elseif(CASE STREQUAL "model_ui_header")
    # A widget-free header of the UI folders counts as much as a widget's.
    file(APPEND "${WORK_DIR}/recording/Probe.cpp" "#include \"skin_interface/SkinInterface.h\"\n")
    set(expected
        "recording/Probe.cpp: the model library includes the UI header skin_interface/SkinInterface.h")
elseif(CASE STREQUAL "store_above")
    file(APPEND "${WORK_DIR}/store/DatabaseVersion.cpp" "#include \"service/ServiceClock.h\"\n")
    set(expected
        "store/DatabaseVersion.cpp: the store includes service/ServiceClock.h from a floor above it")
elseif(CASE STREQUAL "store_new_exception_file")
    # A file of its own reaching above is caught as well as a known one.
    file(WRITE "${WORK_DIR}/store/DatabaseProbe.cpp" "#include \"playback/cChannel.h\"\n")
    set(expected
        "store/DatabaseProbe.cpp: the store includes playback/cChannel.h from a floor above it")
elseif(NOT CASE STREQUAL "clean")
    message(FATAL_ERROR "unknown case ${CASE}")
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${WORK_DIR} -P "${CHECK}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE_RECURSE "${WORK_DIR}")
if(CASE STREQUAL "clean")
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "the check refused the clean tree:\n${out}${err}")
    endif()
    return()
endif()
if(rc EQUAL 0)
    message(FATAL_ERROR "the check passed a tree with a breach (${CASE}):\n${out}${err}")
endif()
string(FIND "${err}" "${expected}" at)
if(at EQUAL -1)
    message(FATAL_ERROR "the check failed without naming '${expected}':\n${err}")
endif()
