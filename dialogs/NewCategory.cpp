/*
 * Builds a form with two inputs switched by radio buttons, a box of existing categories and a name
 * field, and turns the checked one into a single link write in the store. setContentWidget() fills
 * the box and picks the starting state; the radio slot then keeps just one input enabled. onOk()
 * writes, reports the result and refreshes the filter models. Access to the item's link goes
 * through categoryItem(), which maps the dialog's kind to the store's and stops kinds the store
 * cannot file.
 */
#include "dialogs/NewCategory.h"

#include "browse/models/FilterManager.h"
#include "core/LogCategories.h"
#include "dialogs/BrowsePopupParent.h"
#include "dialogs/DialogLook.h"
#include "dialogs/DialogNotices.h"
#include "store/Database.h"
#include "widgets/ComboBox.h"
#include "widgets/LineEdit.h"
#include "widgets/PlayerPopup.h"
#include "widgets/RadioButton.h"

#include <QEvent>
#include <QGridLayout>
#include <QSpacerItem>
#include <QVariant>

namespace
{

// The store's list of the kind's items; false for a kind that files into no category.
bool categoryItem(NewCategory::CategoryTyp kind, Database::CategoryItem *item)
{
    switch (kind) {
    case NewCategory::StationCategory:
        *item = Database::CategoryItem::Station;
        return true;
    // Both kinds share one item kind in the store, so a category given to broadcast 12 is also the
    // one found for recording 12.
    case NewCategory::BroadcastCategory:
    case NewCategory::RecordingCategory:
        *item = Database::CategoryItem::Broadcast;
        return true;
    case NewCategory::PodcastCategory:
        *item = Database::CategoryItem::Podcast;
        return true;
    }
    // Reached only by a value outside the enum. *item is left unwritten, so callers test the
    // result before using it.
    return false;
}

} // namespace

NewCategory::NewCategory(int id, CategoryTyp kind, QWidget *parent)
    : PopupWidget(parent)
    , m_id(id)
    , m_kind(kind)
{
}

QString NewCategory::getHeaderText()
{
    return tr("TEXT_POPUP_KATEG_TITEL");
}

QString NewCategory::getFootText()
{
    return tr("TEXT_POPUP_ADD");
}

void NewCategory::setContentWidget(QWidget *content)
{
    auto *grid = new QGridLayout(content);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(4);
    grid->setContentsMargins(40, 0, 40, 0);

    m_chooseRadio = new RadioButton(DialogLook::LabelFont, tr("TEXT_POPUP_KATEG_CHOOSE"), content);
    m_chooseRadio->setEnabled(false);
    m_box = new ComboBox(DialogLook::FieldFont, content);
    m_box->setMinimumSize(175, 22);
    m_box->setEnabled(false);
    m_newRadio = new RadioButton(DialogLook::LabelFont, tr("TEXT_POPUP_KATEG_NEW"), content);
    m_newRadio->setChecked(true);
    m_nameField = new LineEdit(DialogLook::FieldFont, QString(), content);
    m_nameField->setMinimumSize(175, 22);
    m_nameField->setAccessibleName(m_newRadio->text());
    m_box->setAccessibleName(m_chooseRadio->text());

    grid->addItem(new QSpacerItem(1, 11, QSizePolicy::Minimum, QSizePolicy::Fixed), 0, 0);
    grid->addWidget(m_chooseRadio, 1, 0, 1, 2);
    grid->addItem(new QSpacerItem(3, 1, QSizePolicy::Fixed, QSizePolicy::Minimum), 2, 0);
    grid->addWidget(m_box, 2, 1);
    grid->addItem(new QSpacerItem(1, 20, QSizePolicy::Minimum, QSizePolicy::Fixed), 3, 0, 1, 2);
    grid->addWidget(m_newRadio, 4, 0, 1, 2);
    grid->addItem(new QSpacerItem(3, 1, QSizePolicy::Fixed, QSizePolicy::Minimum), 5, 0);
    grid->addWidget(m_nameField, 5, 1);
    grid->addItem(new QSpacerItem(1, 30, QSizePolicy::Minimum, QSizePolicy::Fixed), 6, 0);

    // Must run before the count below, which decides the starting state.
    fillBox();
    // The "no category" entry is always there, so a count of 1 means no category to choose, or a
    // failed read; two categories give 3. Only a new name can be entered then.
    if (m_box->count() <= 1) {
        m_newRadio->setEnabled(true);
        m_newRadio->setChecked(true);
        m_nameField->setEnabled(true);
        m_chooseRadio->setEnabled(false);
        m_chooseRadio->setChecked(false);
        m_box->setEnabled(false);
    } else {
        m_chooseRadio->setEnabled(true);
        m_chooseRadio->setChecked(true);
        m_box->setEnabled(true);
        m_newRadio->setEnabled(true);
        m_nameField->setEnabled(false);
    }
    // clicked() comes from the user and not from setChecked(), so the setup above does not run the
    // slot.
    connect(m_newRadio, &QAbstractButton::clicked, this, &NewCategory::slotRadioButtonClicked);
    connect(m_chooseRadio, &QAbstractButton::clicked, this, &NewCategory::slotRadioButtonClicked);
}

int NewCategory::currentCategory() const
{
    Database::CategoryItem item {};
    // The result -1 stands for a kind without a store item; fillBox() then has no category to
    // preselect.
    if (!categoryItem(m_kind, &item))
        return -1;
    return Database::instance()->UserCategoryOf(item, m_id);
}

void NewCategory::fillBox()
{
    m_box->clear();
    // Has to stay the first entry: onOk() takes index 0 as "no category". It carries no id.
    m_box->addItem(tr("TEXT_POPUP_KATEG_CHOOSE_NO"));
    const int current = currentCategory();
    QList<Database::NamedRow> rows;
    QString error;
    if (!Database::instance()->UserCategories(&rows, &error)) {
        qCWarning(lcDialogs) << "category dialog: the categories cannot be read:" << error;
        // The box keeps its single entry, so the dialog still works for a new category.
        return;
    }
    for (const Database::NamedRow &row : std::as_const(rows)) {
        // The row id travels as the entry's data; onOk() reads it back as the category to link.
        m_box->addItem(row.name, row.id);
        // The entry just added is the last one: after the third category the count is 4 and its
        // index 3.
        if (row.id.toInt() == current)
            m_box->setCurrentIndex(m_box->count() - 1);
    }
}

void NewCategory::slotRadioButtonClicked(bool)
{
    // One slot serves both radios and tells them apart by sender; with no sender neither branch
    // runs.
    QObject *from = sender();
    if (from == m_newRadio) {
        m_box->setEnabled(false);
        m_nameField->setEnabled(true);
        m_nameField->setFocus(Qt::TabFocusReason);
    } else if (from == m_chooseRadio) {
        m_box->setEnabled(true);
        m_nameField->setEnabled(false);
        m_chooseRadio->setEnabled(true);
    }
}

void NewCategory::changeEvent(QEvent *event)
{
    // The event can arrive before setContentWidget() has made the radios, hence the null tests.
    if (event->type() == QEvent::LanguageChange && m_newRadio && m_chooseRadio) {
        m_newRadio->setText(tr("TEXT_POPUP_KATEG_NEW"));
        m_chooseRadio->setText(tr("TEXT_POPUP_KATEG_CHOOSE"));
        return;
    }
    PopupWidget::changeEvent(event);
}

bool NewCategory::linkExists(int categoryId) const
{
    Database::CategoryItem item {};
    // A failed count counts as no link: the links are replaced.
    return categoryItem(m_kind, &item) &&
        Database::instance()->HasUserCategoryLink(item, m_id, categoryId);
}

bool NewCategory::writeLink(int categoryId, const QString &newName, int *madeId)
{
    Database::CategoryItem item {};
    if (!categoryItem(m_kind, &item))
        return false;
    // Three uses: id 0 without a name only removes the link, an id such as 7 without a name links
    // category 7, and id 0 with a name makes that category and links it.
    return Database::instance()->SetUserCategory(item, m_id, categoryId, newName, madeId);
}

void NewCategory::showNotice(const QString &categoryName)
{
    QString text;
    // The name is the user's text: it goes in last, through one arg(), so its own "%1" stays.
    switch (m_kind) {
    case StationCategory:
        // The line break and the quoted %1 belong to the translation key, so a change here must be
        // made in the translations too.
        text = tr("TEXT_POPUP_KATEG_OK_TEXT\n\"%1\".");
        break;
    case BroadcastCategory:
    case RecordingCategory:
        text = tr("TEXT_POPUP_KATEG_OK_TEXT_REC\n\"%1\".");
        break;
    case PodcastCategory:
        text = tr("TEXT_POPUP_KATEG_OK_TEXT_PODCAST\n\"%1\".");
        break;
    }
    new PlayerPopup(tr("TEXT_POPUP_KATEG_OK_TITEL"), text.arg(categoryName), PopupNotice,
        BrowsePopupParent::widget(parentWindow()), DialogLook::NoticeSeconds);
}

void NewCategory::onOk()
{
    Database::CategoryItem item {};
    // Without content or a fileable kind there is nothing to write; accepting then only runs the
    // base class.
    if (!m_box || !categoryItem(m_kind, &item)) {
        PopupWidget::onOk();
        return;
    }
    // Stays true when the item already is in the chosen category: nothing is written, yet the user
    // gets the success notice.
    bool written = true;
    QString shownName;
    if (m_chooseRadio->isChecked()) {
        shownName = m_box->currentText();
        // Index 0 is the "no category" entry and -1 means no selection; both remove the link.
        if (m_box->currentIndex() <= 0) {
            // Out of its category.
            written = writeLink(0, QString(), nullptr);
        } else {
            const int categoryId = m_box->currentData(Qt::UserRole).toString().toInt();
            if (!linkExists(categoryId))
                written = writeLink(categoryId, QString(), nullptr);
        }
    } else {
        const QString typed = m_nameField->text();
        const QString name = typed.trimmed();
        // The trimmed text is tested, so a name of blanks alone is refused: the row is marked and
        // the dialog stays open with nothing written.
        if (name.isEmpty()) {
            m_newRadio->isErrorText(true);
            m_nameField->isErrorText(true);
            m_nameField->setFocus(Qt::TabFocusReason);
            m_nameField->selectAll();
            return;
        }
        // The notice shows the text as typed while the store gets it trimmed: " Jazz " is stored
        // as "Jazz".
        shownName = typed;
        written = writeLink(0, name, nullptr);
        if (written && (m_kind == BroadcastCategory || m_kind == RecordingCategory))
            FilterManager::instance()->updateModel(FilterManager::MyRecordingGroup);
    }
    if (written)
        showNotice(shownName);
    else
        DialogNotices::generalFailure(BrowsePopupParent::widget(parentWindow()));
    // Runs after the write so that the models read the new state. A failed write also gets here
    // and ends the dialog after its message.
    FilterManager::instance()->updateModel();
    PopupWidget::onOk();
}
