#pragma once

#include "widgets/PopupWidget.h"

#include <QPointer>
#include <QTimer>

class GenreComboPair;
class cInternet;

// The broadcast search: a keyword and a genre sent to the service, which answers with the
// matching guide entries of the next week; they replace the stored search results. At most one
// dialog exists, reached through instance(). While the search runs the form gives way to a wait
// line and nothing closes the dialog; the wait is bounded.
//
// The keyword and genre of the search are written to the settings WebSearch_stichwort,
// WebSearch_genreId and WebSearch_genre only once the answer was stored, so the search panel
// never shows a search other than the results it stands over. A failed or timed-out search
// closes with a failure notice and the previous results stay.
//
// Thread: GUI thread only.
class web_search : public PopupWidget
{
    Q_OBJECT

public:
    // How long a search may run before it is given up.
    static constexpr int DefaultWaitLimitMs = 120000;
    static void setWaitLimit(int ms);
    static int waitLimit();

    // The open dialog, unchanged; otherwise a new one over the browse screen's popup parent,
    // shown, with the focus in the keyword field. Stays: a dialog the user opens, one at a time.
    static web_search *instance();
    // The open dialog, or null; creates nothing.
    static web_search *existing();

    ~web_search() override;

    QString getHeaderText() override;
    QString getFootText() override;
    void setContentWidget(QWidget *content) override;

    bool isSearching() const { return m_running; }
    GenreComboPair *form() const { return m_form; }
    QWidget *waitLine() const;

public Q_SLOTS:
    void slotGenreComboBoxIndexChanged(int index);
    void onOk() override;
    void onClose() override;
    void OnRequestComplete(int type);

private:
    explicit web_search(QWidget *parent);
    void enterWaitState();
    void finish(bool ok);
    void onWaitLimit();

    static web_search *s_instance;

    GenreComboPair *m_form = nullptr;
    bool m_running = false;
    QPointer<cInternet> m_request;
    QTimer m_waitLimit;
    // The search in flight, written to the settings once its answer is stored.
    QString m_keyword;
    int m_genre = 0;
    QString m_genreText;
};
