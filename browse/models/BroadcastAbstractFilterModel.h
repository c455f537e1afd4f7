#pragma once

#include "browse/models/CategoryFilterModel.h"

// The broadcast lists narrowed by genre (two steps: a main genre, then one of its sub-genres),
// day and, in the skin edition's own broadcasts, station. Days are whole days from today in
// local time (0 today, 1 tomorrow), compared with the broadcast's local start, and named through
// the locale of the interface language.
//
// Thread: GUI thread only.
class BroadcastAbstractFilterModel : public CategoryFilterModel
{
    Q_OBJECT

public:
    enum { DayKind = SecondKind };

    // The day offset of a broadcast's start (`column` its start column), in local days.
    static QString dayOffset(const QString &column = QStringLiteral("datum"));
    // The name of the day entry `offset` days from today.
    static QString dayName(int offset);
    // " AND ... > 0 ": the broadcast's channel (a row of `table`) has a stream of format 3.
    static QString streamCondition(const QString &table = QStringLiteral("pdb_sendungen"));

public Q_SLOTS:
    void setSearchString(const QString &text) override;

protected:
    explicit BroadcastAbstractFilterModel(QObject *parent = nullptr);

    virtual void createLike();
    virtual void createQueryGenre() = 0;
    virtual void createQueryDay() = 0;
    virtual void createQueryStation();

    void createTreeSelect(int kind) override;
    QString entryName(int kind, const QSqlQuery &row) const override;

    // " and genre ..." for the chosen genre (with its sub-genres for a main genre), or empty.
    QString genreCondition() const;
    // " and <day offset> = N" for the chosen day, or empty.
    QString dayCondition() const;
    // " and channel_id = N" for the chosen station, or empty.
    QString stationCondition() const;
    // " and " + like clause, or empty.
    QString likeCondition() const;
};
