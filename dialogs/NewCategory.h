#pragma once

#include "widgets/PopupWidget.h"

class ComboBox;
class LineEdit;
class RadioButton;

// The dialog that files one station, broadcast or podcast into one of the user's own categories:
// an existing category from the box, or a new one by name; the box's first entry takes the item
// out of its category. An item keeps at most one link; a new category, the removal of the old
// link and the new link are written in one transaction, so a failure keeps the old link and
// leaves no category behind.
//
// Thread: GUI thread only.
class NewCategory : public PopupWidget
{
    Q_OBJECT

public:
    enum CategoryTyp {
        StationCategory = 0,
        BroadcastCategory = 1,
        RecordingCategory = 2,
        PodcastCategory = 3,
    };

    NewCategory(int id, CategoryTyp kind, QWidget *parent);

    QString getHeaderText() override;
    QString getFootText() override;
    void setContentWidget(QWidget *content) override;

    int itemId() const { return m_id; }
    CategoryTyp kind() const { return m_kind; }
    RadioButton *chooseRadio() const { return m_chooseRadio; }
    RadioButton *newRadio() const { return m_newRadio; }
    ComboBox *categoryBox() const { return m_box; }
    LineEdit *nameField() const { return m_nameField; }

public Q_SLOTS:
    void onOk() override;
    void slotRadioButtonClicked(bool checked);

protected:
    void changeEvent(QEvent *event) override;

private:
    int currentCategory() const;
    void fillBox();
    // Deletes the item's links and, with a category, inserts the one link, in one transaction;
    // a new category `newName` (not empty) is made first. Whether everything was written.
    bool writeLink(int categoryId, const QString &newName, int *madeId);
    bool linkExists(int categoryId) const;
    void showNotice(const QString &categoryName);

    int m_id = 0;
    CategoryTyp m_kind = StationCategory;
    RadioButton *m_chooseRadio = nullptr;
    RadioButton *m_newRadio = nullptr;
    ComboBox *m_box = nullptr;
    LineEdit *m_nameField = nullptr;
};
