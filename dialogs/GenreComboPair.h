#pragma once

#include <QObject>
#include <QString>

class ComboBox;
class Label;
class LineEdit;
class QGridLayout;
class QWidget;

// The keyword and genre form that the wish-list dialog and the broadcast search share: a keyword
// field, a box of main genres and a box of the chosen main genre's sub-genres, read from the
// programme guide's genre tables. Each box starts with an entry without a genre id (the prompt of
// the genre box, "all" of the sub-genre box).
//
// The chosen genre is the sub-genre box's entry when that box is not on its first entry, else
// the genre box's entry; the first entry of either counts as 0. Putting the genre box back on
// its first entry disables the sub-genre box without clearing it.
//
// Thread: GUI thread only.
class GenreComboPair : public QObject
{
    Q_OBJECT

public:
    // The visible texts, already translated.
    struct Texts {
        QString keyword;
        QString genre;
        QString choose; // first entry of the genre box
        QString all; // first entry of the sub-genre box
    };

    explicit GenreComboPair(QObject *parent = nullptr);

    // Builds the controls on `content` in a grid inside a vertical box and fills both boxes.
    void build(QWidget *content, const Texts &texts);

    void fillGenreComboBox();
    // True when the sub-genres of `mainGenreId` (an id above 0) could be read into the box.
    bool fillSubGenreComboBox(int mainGenreId);

    // The keyword exactly as typed.
    QString keyword() const;
    // The chosen genre id, 0 for none.
    int chosenGenre() const;
    // The text of the entry that gave the chosen genre.
    QString chosenGenreText() const;

    Label *keywordLabel = nullptr;
    LineEdit *keywordField = nullptr;
    Label *genreLabel = nullptr;
    ComboBox *genreBox = nullptr;
    ComboBox *subGenreBox = nullptr;
    QGridLayout *grid = nullptr;

public Q_SLOTS:
    void slotGenreComboBoxIndexChanged(int index);

private:
    Texts m_texts;
};
