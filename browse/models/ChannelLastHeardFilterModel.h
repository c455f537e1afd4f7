#pragma once

#include "browse/models/AbstractFilterModel.h"

// The filter model of the stations heard last (group 6): the show-all item followed by the main
// genres of those stations, and a search over their names, types, countries, languages and
// genres. Its list shows at most 50 stations, the last heard first.
//
// Thread: GUI thread only.
class ChannelLastHeardFilterModel : public AbstractFilterModel
{
    Q_OBJECT

public:
    // The number of stations the list shows.
    static constexpr int ListLimit = 50;

    explicit ChannelLastHeardFilterModel(QObject *parent = nullptr);

    // The condition that every search word of `searchText` (split at blanks) occurs in one of a
    // station's names: channel, broadcaster, type, country, language or genre. A word with an
    // umlaut also matches with the umlaut's other case (SQLite compares only ASCII without case).
    // Empty for a text without words. Needs rdb_channels and rdb_stations in the select.
    // With `withDescription`, a channel's description is searched too (after the two names).
    static QString stationLikeClause(const QString &searchText, bool withDescription = false);
    // Where the clause reads a station's values: the catalogue's columns unless told otherwise
    // (a select that keeps them beside its rows).
    struct StationColumns {
        QString channelName = QStringLiteral("rdb_channels.name");
        QString stationName = QStringLiteral("rdb_stations.name");
        QString description = QStringLiteral("rdb_channels.description");
        QString typeId = QStringLiteral("rdb_stations.typ_id");
        QString countryId = QStringLiteral("rdb_stations.land_id");
        QString channelId = QStringLiteral("rdb_channels.id");
    };
    static QString stationLikeClause(
        const QString &searchText, bool withDescription, const StationColumns &columns);

public Q_SLOTS:
    void clicked(const QModelIndex &index) override;
    void setSearchString(const QString &text) override;
    void createQueryListModel() override;

protected:
    void executeQuery() override;

private:
    void createLike();
};
