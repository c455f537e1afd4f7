# Sources of velmora_core, the small widget-free library that the main program and the timer
# helper both link (configuration, folders and text helpers, the cipher, database access, the
# single-instance socket, the logind client and the clean start of the other program).
# Every other source under the program's folders goes into velmora_lib by itself.
set(VELMORA_CORE_SOURCES
    shell/AppConfig.cpp
    shell/AppConfig.h
    shell/DesktopEntry.cpp
    shell/DesktopEntry.h
    shell/DetachedStart.cpp
    shell/DetachedStart.h
    shell/HtmlText.cpp
    shell/HtmlText.h
    shell/LogindClient.cpp
    shell/LogindClient.h
    shell/PlayerHelpers.cpp
    shell/PlayerHelpers.h
    shell/SingleInstance.cpp
    shell/SingleInstance.h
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
