#pragma once

#include "widgets/HoverWidget.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <functional>

class Label;
class cSendung;

// What every row menu shares on top of the panel: its entries (full or compact), an entry that
// stays disabled while the panel opens and closes, opening the browse screen before a dialog of
// it, notices and delete questions over the browse screen's popup parent, and outside addresses
// opened only when safe.
//
// Popups and action objects never belong to the menu: a list scroll deletes the menu while a
// question may still be open, and the answer must still act.
//
// Thread: GUI thread only.
class RowMenu : public HoverWidget
{
    Q_OBJECT

public:
    // The symbol of a home-page entry without a home page, and the disabled look of a label.
    static constexpr int NoHomePageSymbol = 332;
    static constexpr int DisabledStatus = 4;
    // The two columns and three rows of the full menus' entries.
    static constexpr int LeftColumn = 29;
    static constexpr int RightColumn = 118;
    static constexpr int Row1 = 5;
    static constexpr int Row2 = 24;
    static constexpr int Row3 = 43;

    explicit RowMenu(QWidget *parent);

    // Re-opens the panel; an entry marked disabled stays so.
    void startMe() override;

    // The parent of this menu's dialogs and popups: the browse screen's popup parent, else the
    // main window.
    static QWidget *popupParent();
    // When the browse screen is hidden, presses the main view's browse-screen button 10 ms later.
    static void openBrowseScreen();
    // A notice (translated keys) that closes itself after 3 seconds.
    static void notice(const char *titleKey, const char *textKey);
    // Opens a home page in the desktop's browser, http and https only; false when it did not.
    static bool openHomePage(const QString &address);
    // Shows the folder of `file` in the desktop's file browser.
    static void openFolderOf(const QString &file);
    // Asks whether to delete the items (nulls skipped); JA deletes each through its own
    // deleteSendung, a child of the question so that NEIN or a close frees them.
    static void askDelete(const QList<cSendung *> &items, const char *textKey, int popupType);
    // The items grouped under the row of `id` in the current list, nulls dropped; empty when the
    // current list does not hold it or the row groups nothing.
    static QList<cSendung *> groupedInCurrentList(cSendung *item);
    // The `episode`-th of `ids` that still exists (`lookup` gives null for a purged one), as the
    // result lists count their episode lines; null when there are fewer.
    static cSendung *existingEpisode(
        const QVariantList &ids, int episode, const std::function<cSendung *(int)> &lookup);

protected:
    // A full entry (skin font 40) of the two-column menus.
    Label *addEntry(
        const QString &text, const QString &tooltip, int x, int y, int symbol, int frames = 5);
    // A compact entry on line y 3; `x` advances to the next entry's place.
    Label *addSmallEntry(const QString &text, const QString &tooltip, int &x, int symbol);
    // The third line's repeat entry: "record once" for a regularly recorded item, otherwise
    // "record regularly".
    Label *addRegularToggle(bool regular);
    // The entry cannot be clicked and shows the disabled look, also after the panel re-opens.
    void keepDisabled(Label *label);

private:
    QList<QPointer<Label>> m_disabled;
};
