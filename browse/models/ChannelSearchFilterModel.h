#pragma once

#include "browse/models/AbstractFilterModel.h"

#include <array>

// The station search (group 1): four categories (genre, country, language, station type) whose
// chosen values stand in the category's place at the top of the tree, genre and country in two
// steps (a group, then one of its members), and the search text. Every value list is built
// under the choices of the other three categories and the text, so it only offers values that
// still lead to stations. A search text of three or more characters orders the list by
// relevance: a sequence scores every matching station into the connection's own temporary
// table _temp_table (never the shared store file), with the names the list is ordered by, and
// the list reads it. Without a text, or with a shorter one, the list is in the order of the
// names, read from the ordered rows the connection keeps in _temp_order while the filter and the
// store stay the same.
//
// Thread: GUI thread only.
class ChannelSearchFilterModel : public AbstractFilterModel
{
    Q_OBJECT

public:
    enum Category { Genre = 0, Country = 1, Language = 2, StationType = 3 };

    explicit ChannelSearchFilterModel(QObject *parent = nullptr);
    ~ChannelSearchFilterModel() override;

    // The base select of the list: every channel with a stream of format 3, once.
    virtual QString getListSelectString() const;
    // The sequence statements (without the leading "##SEQ##") that keep the channels of
    // `hitsSelect` (with the values of keptValuesSelect) in _temp_hits and their scores for
    // `searchText` in _temp_table, narrowing while typing: `filter` (the base select and the
    // chosen values) and the text are noted beside the hits with the store's change marks;
    // `narrowedSelect` (the text's channels among the kept hits, with the same values) replaces
    // `hitsSelect` when, as the sequence runs, the kept hits are still those of `filter` and
    // one of `keptTexts` in an unchanged store; otherwise `orderedSelect` (the text's channels
    // among the ordered rows of _temp_order, with the same values) does when those rows are
    // still the ones kept for `filter` in an unchanged store (never when it is empty).
    static QString relevanceSequence(const QString &searchText, const QString &hitsSelect,
        const QString &filter, const QString &narrowedSelect, const QString &orderedSelect,
        const QStringList &keptTexts);
    void closeCategory() override;

public Q_SLOTS:
    void clicked(const QModelIndex &index) override;
    void setSearchString(const QString &text) override;
    void createQueryListModel() override;

protected:
    void executeQuery() override;

private:
    // The sequence that lists the channels of `base` meeting `chosen` whose values hold
    // `searchText` (all when it has no words) in the order of their names, from the ordered
    // rows kept for `filter` in _temp_order while the store is unchanged.
    static QString orderedListSequence(const QString &base, const QString &filter,
        const QString &chosen, const QString &searchText);
    // The text whose hits _temp_hits keeps for `filter` while the store is unchanged since,
    // empty when none (or they may be stale).
    static QString keptHitsText(const QString &filter);
    // The channels of `base` that meet `conditions` (joined by "and"), with the values the
    // search keeps beside them (id, station_name, channel_name, typ_id, land_id).
    static QString keptValuesSelect(const QString &base, const QString &conditions);
    // The statement that scores the channels of _temp_hits for `searchText` into _temp_table.
    static QString scoresStatement(const QString &searchText);
    void createWhere();
    void createLike();
    void createQueryGenreGroup();
    void createQueryGenre(int mainId);
    void createQueryCountryGroup();
    void createQueryCountry(int mainId);
    void createQueryLanguage();
    void createQueryType();
    // Joins template, restriction (with its wrapper) and the other categories' conditions.
    void buildTreeSelect(bool noBase, const QString &treeTemplate, const QString &restriction,
        const QString &wrapper, const QStringList &conditions);
    // The conditions of the chosen root entries named by `parts`, each "%1" filled with the id.
    QStringList chosenConditions(const QList<QPair<int, QString>> &parts) const;
    FilterItem *entry(int position) const { return topLevelItem(position); }
    // The base select from its first "from" on, empty when it has none.
    QString fromPart() const;
    // Whether `item` is one the model keeps: in the root's list, a category or a saved group.
    bool isKept(const FilterItem *item) const;
    // Empties `item`'s children list and frees the children nobody keeps.
    void releaseChildren(FilterItem *item);
    void releaseAllChildren();
    // Puts `item` at the root's position `position`; the entry it displaces is freed unless kept.
    void placeAt(int position, FilterItem *item);

    std::array<FilterItem *, 4> m_categoryItems {};
    std::array<FilterItem *, 2> m_savedGroupItems {};
    bool m_categoryOpen = false;
    // The word index's candidate selects for the text (see StationSearchIndex).
    QStringList m_candidateSelects;
};
