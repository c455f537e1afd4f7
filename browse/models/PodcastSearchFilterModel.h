#pragma once

#include "browse/models/CategoryFilterModel.h"

// The podcast catalogue (group 19) by genre (a main genre, then a sub-genre), language and the
// search words (title, language, description, genre, episodes, station), ordered by title.
//
// Thread: GUI thread only.
class PodcastSearchFilterModel : public CategoryFilterModel
{
    Q_OBJECT

public:
    enum { LanguageKind = SecondKind };

    explicit PodcastSearchFilterModel(QObject *parent = nullptr);

    virtual QString getListSelectString() const;

public Q_SLOTS:
    void setSearchString(const QString &text) override;
    void createQueryListModel() override;

protected:
    virtual void createQueryStation();
    void createQueryGenre();
    void createQueryLanguage();
    void createLike();
    void createTreeSelect(int kind) override;
    QString entryName(int kind, const QSqlQuery &row) const override;
    // The conditions of a chosen genre (main or sub) on the podcast list ("id in ...").
    QString genreCondition() const;
};
