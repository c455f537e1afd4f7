/*
 * Runs a keyword field and two linked genre boxes for a dialog. build() creates the controls,
 * connects the main box to its slot and then fills both boxes from the database. Choosing a main
 * genre refills the sub-genre box, which is enabled only if that read succeeded. The chosen genre
 * is worked out from the current entries on request and not stored.
 */
#include "dialogs/GenreComboPair.h"

#include "core/LogCategories.h"
#include "dialogs/DialogLook.h"

#include "store/Database.h"
#include "widgets/ComboBox.h"
#include "widgets/Label.h"
#include "widgets/LineEdit.h"

#include <QGridLayout>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace
{

constexpr int kFieldWidth = 180;
constexpr int kFieldHeight = 22;

// The entry's genre id; an entry without one (the first of either box) counts as 0.
int entryGenre(const ComboBox *box, int index)
{
    if (!box || index < 0)
        return 0;
    // An entry added without user data returns an invalid QVariant; its string is empty and
    // toInt() makes that 0.
    return box->itemData(index, Qt::UserRole).toString().toInt();
}

} // namespace

GenreComboPair::GenreComboPair(QObject *parent)
    : QObject(parent)
{
}

// Run this before the fill methods or the slot, which use the boxes without a null check. The
// readers at the end do check and return an empty text or 0 until then.
void GenreComboPair::build(QWidget *content, const Texts &texts)
{
    // Kept because later refills need the texts of the two first entries again.
    m_texts = texts;
    auto *box = new QVBoxLayout(content);
    grid = new QGridLayout();
    grid->setHorizontalSpacing(9);
    grid->setVerticalSpacing(11);
    box->addLayout(grid);

    keywordLabel = new Label(DialogLook::LabelFont, texts.keyword, content);
    keywordLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    keywordField = new LineEdit(DialogLook::FieldFont, QString(), content);
    keywordField->setMinimumSize(kFieldWidth, kFieldHeight);
    keywordField->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    keywordField->setFocusPolicy(Qt::StrongFocus);
    keywordField->setAccessibleName(texts.keyword);
    keywordLabel->setFocusProxy(keywordField);

    genreLabel = new Label(DialogLook::LabelFont, texts.genre, content);
    genreLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    genreBox = new ComboBox(DialogLook::FieldFont, content);
    genreBox->setMinimumSize(kFieldWidth, kFieldHeight);
    genreBox->setAccessibleName(texts.genre);
    subGenreBox = new ComboBox(DialogLook::FieldFont, content);
    subGenreBox->setMinimumSize(kFieldWidth, kFieldHeight);
    subGenreBox->setAccessibleName(texts.genre);
    genreLabel->setFocusProxy(genreBox);

    grid->addWidget(keywordLabel, 0, 0, 1, 2);
    grid->addWidget(keywordField, 0, 2);
    grid->addItem(new QSpacerItem(20, 12, QSizePolicy::Minimum, QSizePolicy::Fixed), 1, 2);
    grid->addWidget(genreLabel, 2, 0, 1, 2);
    grid->addWidget(genreBox, 2, 2);
    grid->addWidget(subGenreBox, 3, 2);
    grid->addItem(new QSpacerItem(20, 12, QSizePolicy::Minimum, QSizePolicy::Fixed), 4, 2);

    // The connection is made before the first fill, so the index changes of that fill already
    // reach the slot. They leave the sub-genre box disabled.
    subGenreBox->setEnabled(false);
    connect(genreBox, &QComboBox::currentIndexChanged, this,
        &GenreComboPair::slotGenreComboBoxIndexChanged);
    fillGenreComboBox();
    fillSubGenreComboBox(-1);
}

// The prompt goes in before the read, so a failed read leaves a box with that one entry.
void GenreComboPair::fillGenreComboBox()
{
    genreBox->clear();
    genreBox->addItem(m_texts.choose);
    QList<Database::NamedRow> rows;
    QString error;
    if (!Database::instance()->BroadcastMainGenres(&rows, &error)) {
        qCWarning(lcDialogs) << "genre box: the genres cannot be read:" << error;
        return;
    }
    for (const Database::NamedRow &row : std::as_const(rows))
        genreBox->addItem(row.name, row.id);
}

// The box is emptied and given its "all" entry first, so a failed read or an id of 0 never leaves
// the sub-genres of another genre behind.
bool GenreComboPair::fillSubGenreComboBox(int mainGenreId)
{
    subGenreBox->clear();
    subGenreBox->addItem(m_texts.all);
    subGenreBox->setCurrentIndex(0);
    if (mainGenreId <= 0)
        return false;
    QList<Database::NamedRow> rows;
    QString error;
    if (!Database::instance()->BroadcastSubGenres(mainGenreId, &rows, &error)) {
        qCWarning(lcDialogs) << "sub-genre box: the sub-genres cannot be read:" << error;
        return false;
    }
    for (const Database::NamedRow &row : std::as_const(rows))
        subGenreBox->addItem(row.name, row.id);
    return true;
}

void GenreComboPair::slotGenreComboBoxIndexChanged(int index)
{
    if (index == 0) {
        subGenreBox->setEnabled(false);
        return;
    }
    // A box whose fill failed offers nothing to choose: it is enabled only once filled.
    subGenreBox->setEnabled(false);
    // An index of -1, as clear() reports it, gives genre 0; the fill then returns false and the
    // box stays disabled.
    subGenreBox->setEnabled(fillSubGenreComboBox(entryGenre(genreBox, index)));
}

QString GenreComboPair::keyword() const
{
    return keywordField ? keywordField->text() : QString();
}

// A sub-genre is the narrower choice and wins over the main genre. With "all" selected at index 0,
// the id of the main genre is returned instead.
int GenreComboPair::chosenGenre() const
{
    if (subGenreBox && subGenreBox->currentIndex() != 0)
        return entryGenre(subGenreBox, subGenreBox->currentIndex());
    return genreBox ? entryGenre(genreBox, genreBox->currentIndex()) : 0;
}

// Tests the same index as chosenGenre(), so text and id come from the same box; keep the two in
// step.
QString GenreComboPair::chosenGenreText() const
{
    if (subGenreBox && subGenreBox->currentIndex() != 0)
        return subGenreBox->currentText();
    return genreBox ? genreBox->currentText() : QString();
}
