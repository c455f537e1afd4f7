#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class AbstractFilterModel;
class Label;

// The small panel beside the broadcast search results: the keyword and genre of the last search,
// a link that opens the search again and one that keeps the search as a wish list. The keyword
// kept is the search's, extended by what the user typed into the filter pane's search line; the
// genre is the one the result list is narrowed to, else the search's.
//
// Thread: GUI thread only.
class webSearchOptions : public QWidget
{
    Q_OBJECT

public:
    // The genre the web-search results are narrowed to, negative when they are not. By default
    // the web-search filter model answers it (BroadcastWebsearchFilterModel::getCurrentGenre);
    // tests with a filter model of their own set another answer, and an empty one restores the
    // default.
    using FilterGenre = std::function<int(AbstractFilterModel *model)>;
    static void setFilterGenre(FilterGenre genre);

    explicit webSearchOptions(QWidget *parent);

    Label *keywordLabel() const { return m_keyword; }
    Label *genreLabel() const { return m_genre; }
    Label *searchAgainLink() const { return m_searchAgain; }
    Label *keepLink() const { return m_keep; }

public Q_SLOTS:
    void OnStatusChanged();
    void OnSucheSpeichern();
    void OnErneutSuchen();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QWidget *noticeParent();
    void failureNotice(const QString &text);

    Label *m_title = nullptr;
    Label *m_keyword = nullptr;
    Label *m_genre = nullptr;
    Label *m_searchAgain = nullptr;
    Label *m_keep = nullptr;
};
