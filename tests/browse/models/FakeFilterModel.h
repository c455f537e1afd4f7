#pragma once

#include "browse/models/AbstractFilterModel.h"
#include "browse/models/FilterItem.h"
#include "browse/models/SqlText.h"

#include <QThread>

namespace velmora::test
{

// A filter model without a store: a show-all item, a category with two sub-items and a leaf.
// Its select names its group and row, so a test can tell whose select reached the lists.
// (No Q_OBJECT: it adds no signals, and the test folder's headers are not run through moc.)
class FakeFilterModel : public AbstractFilterModel
{
public:
    explicit FakeFilterModel(int group)
        : m_group(group)
    {
        m_currentRow = 0;
        rebuildTree();
    }

    void clicked(const QModelIndex &index) override
    {
        ++clicks;
        clickThreads << QThread::currentThread();
        if (index.isValid())
            m_currentRow = index.row();
        if (m_dirty)
            update();
        createQueryListModel();
        Q_EMIT itemExpanded(this->index(m_currentRow, 0));
    }
    void setSearchString(const QString &text) override
    {
        m_searchString = text;
        createQueryListModel();
    }
    void createQueryListModel() override
    {
        publishListSelect(SqlText::fill(QStringLiteral("select %1 where row = %2 and text = %3"),
            {SqlText::id(m_group), SqlText::id(m_currentRow), SqlText::quoted(m_searchString)}));
    }
    void closeCategory() override { ++categoriesClosed; }

    int clicks = 0;
    int categoriesClosed = 0;
    QList<QThread *> clickThreads;

protected:
    void executeQuery() override
    {
        clearTree();
        appendItem(QStringLiteral("all"), 0, -1);
        // A narrowed category: its second column shows the show-all link.
        FilterItem *category = appendItem(QStringLiteral("category"), 1, 10, 1);
        appendItem(QStringLiteral("first"), 2, 11, 0, category);
        appendItem(QStringLiteral("second"), 2, 12, 0, category);
        appendItem(QStringLiteral("leaf"), 1, 20);
    }

private:
    int m_group;
};

} // namespace velmora::test
