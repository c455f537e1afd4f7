# Sources of velmora_core, the small widget-free library that the main program and the timer
# helper both link: everything in core/ (configuration, folders and text helpers, the
# single-instance socket, the logind client, the desktop entry and the clean start of the other
# program) and the store's cipher and database access. Every other source under the program's
# folders goes into velmora_lib by itself.
set(VELMORA_CORE_SOURCES
    core/AppConfig.cpp
    core/AppConfig.h
    core/DesktopEntry.cpp
    core/DesktopEntry.h
    core/DetachedStart.cpp
    core/DetachedStart.h
    core/HtmlText.cpp
    core/HtmlText.h
    core/LogCategories.cpp
    core/LogCategories.h
    core/LogindClient.cpp
    core/LogindClient.h
    core/OutsideText.cpp
    core/OutsideText.h
    core/PlayerHelpers.cpp
    core/PlayerHelpers.h
    core/SingleInstance.cpp
    core/SingleInstance.h
    store/CBlowFish.cpp
    store/CBlowFish.h
    store/CBlowFishTables.cpp
    store/SettingsCodec.cpp
    store/SettingsCodec.h
    store/SqlConnection.cpp
    store/SqlConnection.h
    store/SqlStatement.cpp
    store/SqlStatement.h
    store/StoreSchema.cpp
    store/StoreSchema.h
    store/WriteTransaction.cpp
    store/WriteTransaction.h
)
