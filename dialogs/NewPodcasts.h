#pragma once

#include "widgets/PopupWidget.h"

#include <QPointer>
#include <QStringList>

class BubblePopup;
class Button;
class ComboBox;
class Label;
class LineEdit;
class PlayerPopup;
class cPodcast;

// The dialog that adds an own podcast by its feed address and a genre, or changes the address
// and genre of an own podcast. Nothing is stored until the feed was fetched and read as RSS; the
// fetch runs on a copy of the podcast (a new one, or one loaded from the row), so the store's
// cached podcast changes only after success. Catalogue podcasts (ids up to 1000000) are not
// edited here: such a dialog closes at once.
//
// Thread: GUI thread only.
class NewPodcasts : public PopupWidget
{
    Q_OBJECT

public:
    // Podcasts of the catalogue carry ids up to this; own podcasts lie above it.
    static constexpr int CatalogueIdLimit = 1000000;

    NewPodcasts(int id, QWidget *parent);
    ~NewPodcasts() override;

    QString getHeaderText() override;
    QString getFootText() override;
    void setContentWidget(QWidget *content) override;
    void init() override;

    void initFocus();

    LineEdit *urlField() const { return m_urlField; }
    Label *urlLabel() const { return m_urlLabel; }
    ComboBox *genreBox() const { return m_genreBox; }
    Button *helpButton() const { return m_helpButton; }
    PlayerPopup *waitPopup() const { return m_waitPopup; }
    // The podcast the fetch runs on; null before the first footer action.
    cPodcast *workingCopy() const { return m_copy; }

public Q_SLOTS:
    void onOk() override;
    void slotShowHelp();
    void slotPodcastsFaild();
    void slotPotcastsInserted();

private:
    void closeWaitPopup();
    // Replaces the podcast's genre links by the chosen genre, in one transaction.
    bool storeGenre(int podcastId);
    // Hands the copy on: its downloads still run, so it lives until they have ended.
    void releaseCopy();

    int m_id = 0;
    bool m_refused = false;
    bool m_fetching = false;
    cPodcast *m_copy = nullptr;
    QStringList m_genreNames;
    Label *m_urlLabel = nullptr;
    LineEdit *m_urlField = nullptr;
    Button *m_helpButton = nullptr;
    Label *m_genreLabel = nullptr;
    ComboBox *m_genreBox = nullptr;
    QPointer<PlayerPopup> m_waitPopup;
    QPointer<BubblePopup> m_bubble;
};
