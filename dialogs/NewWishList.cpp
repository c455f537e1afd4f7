/*
 * Puts a GenreComboPair form into a popup and passes its input on to WishListStore. onOk reads the
 * keyword and genre from the form and calls the base's onOk only after create has succeeded; the
 * other outcomes return early with the input untouched. deleteWishList is static and works without
 * an open dialog, so it takes its notice parent from ShellLink.
 */
#include "dialogs/NewWishList.h"

#include "browse/models/FilterManager.h"
#include "dialogs/BrowsePopupParent.h"
#include "dialogs/DialogLook.h"
#include "dialogs/DialogNotices.h"
#include "dialogs/FormMarks.h"
#include "dialogs/GenreComboPair.h"
#include "dialogs/WishListStore.h"
#include "widgets/LineEdit.h"
#include "widgets/PlayerPopup.h"
#include "widgets/ShellLink.h"

NewWishList::NewWishList(QWidget *parent)
    : PopupWidget(parent)
    , m_form(new GenreComboPair(this))
{
}

QString NewWishList::getHeaderText()
{
    return tr("TEXT_POPUP_WISHLIST_TITEL");
}

QString NewWishList::getFootText()
{
    return tr("TEXT_POPUP_SAVE");
}

void NewWishList::setContentWidget(QWidget *content)
{
    m_form->build(content,
        {tr("TEXT_STICHWORT"), tr("TEXT_POPUP_ADDOWN_GENRE"), tr("TEXT_POPUP_CHOOSE"),
            tr("TEXT_GENRE_ALL")});
    activateWindow();
}

void NewWishList::initFocus()
{
    // Without a keyword field, as before the form is built, there is nothing to focus.
    if (m_form->keywordField)
        m_form->keywordField->setFocus(Qt::OtherFocusReason);
}

void NewWishList::fillGenreComboBox()
{
    m_form->fillGenreComboBox();
}

void NewWishList::fillSubGenreComboBox(int mainGenreId)
{
    m_form->fillSubGenreComboBox(mainGenreId);
}

void NewWishList::slotGenreComboBoxIndexChanged(int index)
{
    m_form->slotGenreComboBoxIndexChanged(index);
}

// Notices hang on a widget derived from the parent window, not on this dialog, so the success
// notice can outlast it.
QWidget *NewWishList::noticeParent() const
{
    return BrowsePopupParent::widget(parentWindow());
}

void NewWishList::onOk()
{
    if (!m_form->keywordField)
        return;
    const QString keyword = m_form->keyword();
    // A genre of 0 or less counts as none: with an empty keyword, genre 0 stops at the check
    // below, while genre 5 goes on to create.
    const int genre = m_form->chosenGenre();
    // Nothing entered would match the whole guide: the keyword row asks for input instead.
    if (genre <= 0 && keyword.isEmpty()) {
        FormMarks::markRow(m_form->keywordLabel, m_form->keywordField, true);
        return;
    }
    const WishListStore::Result result = WishListStore::create(keyword, genre);
    if (result == WishListStore::Result::Duplicate) {
        new PlayerPopup(tr("TEXT_POPUP_WISHLIST_TITEL"), tr("Diese Wunschliste existiert bereits."),
            PopupFailure, noticeParent(), DialogLook::NoticeSeconds);
        return;
    }
    if (result == WishListStore::Result::Failed) {
        DialogNotices::generalFailure(noticeParent());
        return;
    }
    // Fetched before the base's onOk, which may end the dialog that parentWindow() is asked of.
    QWidget *parent = noticeParent();
    PopupWidget::onOk();
    new PlayerPopup(tr("TEXT_POPUP_WISHLIST_OK_TITEL"), tr("TEXT_POPUP_WISHLIST_OK_TEXT"),
        PopupNotice, parent, DialogLook::NoticeSeconds);
}

bool NewWishList::deleteWishList(int id, bool quiet)
{
    const bool removed = WishListStore::remove(id);
    // The group is rebuilt only if something was removed; this happens with `quiet` too, which
    // silences just the notices.
    if (removed)
        FilterManager::instance()->updateModel(FilterManager::WishListBroadcastGroup);
    if (!quiet) {
        QWidget *parent = ShellLink::instance()->popupParent();
        if (removed)
            new PlayerPopup(tr("TEXT_POPUP_DELETE_WISHLIST_OK_TITEL"),
                tr("TEXT_POPUP_DELETE_WISHLIST_OK_TEXT"), PopupNoticeQuick, parent,
                DialogLook::NoticeSeconds);
        else
            new PlayerPopup(tr("TEXT_POPUP_GENERAL_FAIL_TITEL"),
                tr("TEXT_POPUP_WISHLIST_NOT_DELETED_WARN_TEXT"), PopupFailure, parent,
                DialogLook::NoticeSeconds);
    }
    return removed;
}
