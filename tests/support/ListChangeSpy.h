#pragma once

// Header-only, since it reaches the store (Database), which the support library does not link.

#include "store/Database.h"

#include <QObject>
#include <QThread>

namespace velmora::test
{

// Counts one kind of the list changes a store announces, and whether every announcement came on
// the thread the spy was made on (the GUI thread).
class ListChangeSpy : public QObject
{
public:
    explicit ListChangeSpy(Database *store, Database::Lists lists = Database::Lists::Shown)
    {
        connect(store, &Database::listsChanged, this, [this, lists](Database::Lists changed) {
            if (changed != lists)
                return;
            ++m_count;
            m_elsewhere = m_elsewhere || QThread::currentThread() != thread();
        });
    }

    int count() const { return m_count; }
    bool allOnOwnThread() const { return !m_elsewhere; }

private:
    int m_count = 0;
    bool m_elsewhere = false;
};

} // namespace velmora::test
