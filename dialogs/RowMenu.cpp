/*
 * Lays out the entries of a row's hover panel and carries out the actions that the panels share,
 * from opening the browse screen, web pages and folders to asking before a delete. Whatever must
 * outlast the panel hangs on something else: the delayed button press on the RowMenuHost, popups
 * on the widget that popupParent() finds, delete actions on their question. Labels given to
 * keepDisabled() are remembered, and startMe() switches them off again whenever the panel opens.
 */
#include "dialogs/RowMenu.h"

#include "dialogs/BrowsePopupParent.h"
#include "dialogs/RowMenuHost.h"
#include "recording/cSendung.h"
#include "recording/deleteSendung.h"
#include "widgets/Label.h"
#include "widgets/OverlayHost.h"
#include "widgets/PlayerPopup.h"
#include "widgets/ShellLink.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

namespace
{

constexpr int kFontId = 40;
constexpr int kSmallY = 3;
constexpr int kNoticeSeconds = 3;
constexpr int kBrowseButtonDelayMs = 10;

} // namespace

RowMenu::RowMenu(QWidget *parent)
    : HoverWidget(parent)
{
}

void RowMenu::startMe()
{
    HoverWidget::startMe();
    // Runs after the base class, so that its opening work cannot leave a marked entry clickable.
    // The pointers are guarded, so a label deleted since it was marked is skipped.
    for (const QPointer<Label> &label : qAsConst(m_disabled))
        if (label)
            label->setEnabled(false);
}

QWidget *RowMenu::popupParent()
{
    return BrowsePopupParent::widget(ShellLink::instance()->mainWindow());
}

void RowMenu::openBrowseScreen()
{
    // Nothing is scheduled when the screen is already visible or the main view lacks the button;
    // the default host has no buttons, so there the call ends here.
    RowMenuHost *host = RowMenuHost::instance();
    if (host->browseScreenVisible() || !host->hasMainViewButton(RowMenuHost::BrowseScreenButton))
        return;
    // The host outlives the menu, which a list scroll may delete before the press.
    QTimer::singleShot(kBrowseButtonDelayMs, host,
        [host] { host->pressMainViewButton(RowMenuHost::BrowseScreenButton); });
}

void RowMenu::notice(const char *titleKey, const char *textKey)
{
    // The keys are looked up at run time in this class's translation context, so their texts must
    // be listed under it.
    new PlayerPopup(tr(titleKey), tr(textKey), PopupNotice, popupParent(), kNoticeSeconds);
}

bool RowMenu::openHomePage(const QString &address)
{
    return OverlayHost::openWebLink(address.trimmed());
}

void RowMenu::openFolderOf(const QString &file)
{
    if (file.isEmpty())
        return;
    // The folder is worked out from the path alone: "/rec/show/a.mp3" opens "/rec/show".
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file).absolutePath()));
}

void RowMenu::askDelete(const QList<cSendung *> &items, const char *textKey, int popupType)
{
    // Nulls go first, so that a list holding nothing else asks no question at all.
    QList<cSendung *> present;
    for (cSendung *item : items)
        if (item)
            present << item;
    if (present.isEmpty())
        return;
    QWidget *parent = popupParent();
    auto *popup = new PlayerPopup(
        tr("TEXT_POPUP_DELETE_TITEL"), tr(textKey), popupType, parent, kNoticeSeconds);
    // Blocks input to the other windows of the program until the question is answered or closed.
    popup->setWindowModality(Qt::ApplicationModal);
    Label *yes = popup->addWarningButton(1, tr("TEXT_POPUP_JA"));
    Label *no = popup->addWarningButton(0, tr("TEXT_POPUP_NEIN"));
    for (cSendung *item : qAsConst(present)) {
        auto *action = new deleteSendung(item, parent, popup);
        // Off the question first: it frees its children when it goes, which must not take an
        // action that has just started deleting.
        connect(yes, &Label::clicked, action, [action] {
            action->setParent(nullptr);
            action->DoDelete();
        });
    }
    // Connected after the delete actions on purpose: Qt calls slots in the order they were
    // connected, so each action has left the popup before it closes.
    connect(yes, &Label::clicked, popup, &QWidget::close);
    connect(no, &Label::clicked, popup, &QWidget::close);
}

cSendung *RowMenu::existingEpisode(
    const QVariantList &ids, int episode, const std::function<cSendung *(int)> &lookup)
{
    // A negative number could not count down to zero, so no lookup is made for it.
    if (episode < 0)
        return nullptr;
    for (const QVariant &id : ids) {
        cSendung *item = lookup(id.toInt());
        // Only items that exist count down. With ids 7, 8, 9, of which 8 is purged, and episode 1:
        // item 7 lowers the count to 0, 8 is passed over without counting, and 9 is returned.
        if (item && episode-- == 0)
            return item;
    }
    return nullptr;
}

QList<cSendung *> RowMenu::groupedInCurrentList(cSendung *item)
{
    QList<cSendung *> grouped;
    if (!item)
        return grouped;
    // GetFolgen() works from the row's index, so the item must be listed in the current view; an
    // invalid index means there is no group.
    const QModelIndex index = RowMenuHost::instance()->currentListIndexOf(item->id);
    if (!index.isValid())
        return grouped;
    for (cSendung *folge : item->GetFolgen(index))
        if (folge)
            grouped << folge;
    return grouped;
}

Label *RowMenu::addEntry(
    const QString &text, const QString &tooltip, int x, int y, int symbol, int frames)
{
    auto *label = new Label(kFontId, text, this);
    init_labels(label, x, y, tooltip, symbol, frames);
    return label;
}

Label *RowMenu::addSmallEntry(const QString &text, const QString &tooltip, int &x, int symbol)
{
    auto *label = new Label(kFontId, text, this);
    // The caller's x is both the place of this entry and, afterwards, that of the next, so a row
    // is built by passing the same variable through successive calls.
    x = add_small_labels(label, x, kSmallY, tooltip, symbol);
    return label;
}

Label *RowMenu::addRegularToggle(bool regular)
{
    return regular ? addEntry(tr("TEXT_OPTIONS_REC_ONCE"), tr("TEXT_OPTIONS_TOOL_REC_ONCE"),
                         LeftColumn, Row3, 262, 2)
                   : addEntry(tr("TEXT_OPTIONS_REC_REGULAR"), tr("TEXT_OPTIONS_TOOL_REC_REGULAR"),
                         LeftColumn, Row3, 262, 2);
}

// The disabled look is set once here; startMe() repeats only the disabling.
void RowMenu::keepDisabled(Label *label)
{
    label->setEnabled(false);
    label->setStatus(DisabledStatus);
    m_disabled << label;
}
