#pragma once

#include "recording/PodcastQuestions.h"

#include <QCoreApplication>

// The podcast records' question and notices as message popups over the browse screen's content
// area (or the main window). A question that ends without a clicked answer (its window went
// away) counts as cancelled, so nothing is removed without the user's yes.
//
// Thread: GUI thread only.
class PodcastQuestionsPopups : public PodcastQuestions
{
    Q_DECLARE_TR_FUNCTIONS(PodcastQuestionsPopups)

public:
    UnsubscribeAnswer askUnsubscribe(const QString &title, const QString &text) override;
    void showNotice(const QString &title, const QString &text) override;

private:
    static QWidget *parentWidget();
};
