#pragma once

#include "browse/models/FilterManager.h"

#include <QBitArray>
#include <QList>
#include <QSqlQueryModel>
#include <QString>
#include <QVariant>

class cSendung;

// The model of one result list of the browse panel. Every filter model's select arrives with
// its group (FilterManager::selectChanged); the list model of that group runs it with all rows
// fetched. Column 0 of a row is the item id; role 32 gives the ids of the episodes grouped under
// the row (read lazily, one query per row, kept until the next select); role 11 is the row's
// spoken description.
//
// Thread: GUI thread only; every statement runs on the GUI thread's store connection.
class ListModel : public QSqlQueryModel
{
    Q_OBJECT

public:
    static constexpr int EpisodesRole = 32;

    explicit ListModel(QObject *parent = nullptr);

    void setGroup(FilterManager::Group group) { m_group = group; }
    FilterManager::Group group() const { return m_group; }
    QString episodeSelect() const { return m_episodeSelect; }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

public Q_SLOTS:
    // Runs a list select (plain, list and episodes, or sequence; see ListModelSelect) when
    // `group` is the model's own.
    void setQuery(const QString &query, FilterManager::Group group);
    // A picture arrived: the rows of the list shown are painted again.
    void imageLoaded(const QString &logoUrl, FilterManager::Group group);

Q_SIGNALS:
    void emptyResult(FilterManager::Group _group);
    void newResultCount(int count);

private:
    // Runs `select` as the model's query with every row fetched; the number of rows.
    int runResult(const QString &select);
    QVariant episodes(int row) const;
    QString accessibleText(int row) const;
    QString broadcastTitle(cSendung *broadcast, int row) const;

    FilterManager::Group m_group = FilterManager::NoGroup;
    QString m_episodeSelect;
    mutable QList<QVariantList> m_episodes;
    mutable QBitArray m_episodesRead;
};
