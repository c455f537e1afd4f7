#include "dialogs/NewWishList.h"

#include "browse/models/FilterManager.h"
#include "dialogs/BrowsePopupParent.h"
#include "dialogs/FormMarks.h"
#include "dialogs/GenreComboPair.h"
#include "dialogs/WishListStore.h"
#include "widgets/LineEdit.h"
#include "widgets/PlayerPopup.h"
#include "widgets/ShellLink.h"

namespace
{

constexpr int kNoticeSeconds = 3;

} // namespace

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

QWidget *NewWishList::noticeParent() const
{
    return BrowsePopupParent::widget(parentWindow());
}

void NewWishList::onOk()
{
    if (!m_form->keywordField)
        return;
    const QString keyword = m_form->keyword();
    const int genre = m_form->chosenGenre();
    // Nothing entered would match the whole guide: the keyword row asks for input instead.
    if (genre <= 0 && keyword.isEmpty()) {
        FormMarks::markRow(m_form->keywordLabel, m_form->keywordField, true);
        return;
    }
    int id = 0;
    switch (WishListStore::store(keyword, genre, &id)) {
    case WishListStore::Result::Duplicate:
        new PlayerPopup(tr("TEXT_POPUP_WISHLIST_TITEL"), tr("Diese Wunschliste existiert bereits."),
            PopupFailure, noticeParent(), kNoticeSeconds);
        return;
    case WishListStore::Result::Failed:
        new PlayerPopup(tr("TEXT_POPUP_GENERAL_FAIL_TITEL"), tr("TEXT_POPUP_GENERAL_FAIL_TEXT"),
            PopupFailure, noticeParent(), kNoticeSeconds);
        return;
    case WishListStore::Result::Stored:
        break;
    }
    WishListStore::requestMatches(id, keyword, genre);
    QWidget *parent = noticeParent();
    PopupWidget::onOk();
    new PlayerPopup(tr("TEXT_POPUP_WISHLIST_OK_TITEL"), tr("TEXT_POPUP_WISHLIST_OK_TEXT"),
        PopupNotice, parent, kNoticeSeconds);
}

bool NewWishList::deleteWishList(int id, bool quiet)
{
    const bool removed = WishListStore::remove(id);
    if (removed)
        FilterManager::instance()->updateModel(FilterManager::WishListBroadcastGroup);
    if (!quiet) {
        QWidget *parent = ShellLink::instance()->popupParent();
        if (removed)
            new PlayerPopup(tr("TEXT_POPUP_DELETE_WISHLIST_OK_TITEL"),
                tr("TEXT_POPUP_DELETE_WISHLIST_OK_TEXT"), PopupNoticeQuick, parent,
                kNoticeSeconds);
        else
            new PlayerPopup(tr("TEXT_POPUP_GENERAL_FAIL_TITEL"),
                tr("TEXT_POPUP_WISHLIST_NOT_DELETED_WARN_TEXT"), PopupFailure, parent,
                kNoticeSeconds);
    }
    return removed;
}
