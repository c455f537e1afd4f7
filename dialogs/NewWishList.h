#pragma once

#include "widgets/PopupWidget.h"

class GenreComboPair;

// The dialog that makes a new wish list: a keyword, a genre, or both. The footer action stores
// it (unless an equal one exists) and asks the service for its matches. Nothing entered marks
// the keyword row; an existing equal wish list or a failed statement is told in a failure notice
// and the dialog stays open. deleteWishList removes a wish list for the browse screen.
//
// Thread: GUI thread only.
class NewWishList : public PopupWidget
{
    Q_OBJECT

public:
    explicit NewWishList(QWidget *parent);

    QString getHeaderText() override;
    QString getFootText() override;
    void setContentWidget(QWidget *content) override;

    void initFocus();
    void fillGenreComboBox();
    void fillSubGenreComboBox(int mainGenreId);

    // Removes wish list `id` and its links to matches (in one transaction), rebuilds the
    // wish-list group and, unless `quiet`, tells the outcome. Whether it was removed.
    static bool deleteWishList(int id, bool quiet);

    GenreComboPair *form() const { return m_form; }

public Q_SLOTS:
    void slotGenreComboBoxIndexChanged(int index);
    void onOk() override;

private:
    QWidget *noticeParent() const;

    GenreComboPair *m_form = nullptr;
};
