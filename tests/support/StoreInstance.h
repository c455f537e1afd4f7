#pragma once

// Header-only, since it reaches the main library (Database), which the support library does not
// link.

#include "TestFiles.h"

#include "core/AppConfig.h"
#include "store/Database.h"
#include "store/MemoryCredentialStore.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QtTest>

#include <memory>

namespace velmora::test
{

// The process-wide store, Database::instance(), on a fresh file in the test home, with the test
// installation's ini (loopback service on port 80 unless `values` name the port of a service
// double the test opened) and an in-memory credential store. Make one per test program, in
// initTestCase(), before anything asks for the store.
class StoreInstance
{
public:
    explicit StoreInstance(const TestIniValues &values = TestIniValues())
        : m_data(std::make_unique<TestDataDir>(values))
    {
        AppConfig::instance().load();
        Database::setInstanceCredentialStore(&m_credentials);
        m_db = Database::instance();
    }

    Database *db() const { return m_db; }
    // The in-memory credential store the passwords go to.
    MemoryCredentialStore &credentials() { return m_credentials; }

    // Runs one statement on the GUI thread's connection with positional values; fails the
    // running test with the database's message when it does not succeed.
    bool exec(const QString &sql, const QVariantList &values = QVariantList())
    {
        return execOn(m_db, sql, values);
    }
    static bool execOn(
        Database *db, const QString &sql, const QVariantList &values = QVariantList())
    {
        QSqlQuery q(db->connection());
        q.prepare(sql);
        for (const QVariant &value : values)
            q.addBindValue(value);
        if (!q.exec()) {
            qWarning() << "statement failed:" << sql << q.lastError().text();
            return false;
        }
        return true;
    }

    // The first column of the first row, or an invalid value when there is none.
    QVariant scalar(const QString &sql, const QVariantList &values = QVariantList())
    {
        return scalarOn(m_db, sql, values);
    }
    static QVariant scalarOn(
        Database *db, const QString &sql, const QVariantList &values = QVariantList())
    {
        QSqlQuery q(db->connection());
        q.prepare(sql);
        for (const QVariant &value : values)
            q.addBindValue(value);
        if (!q.exec() || !q.next())
            return QVariant();
        return q.value(0);
    }

    // Every value of the first column.
    QVariantList column(const QString &sql, const QVariantList &values = QVariantList())
    {
        QSqlQuery q(m_db->connection());
        q.prepare(sql);
        for (const QVariant &value : values)
            q.addBindValue(value);
        QVariantList out;
        if (q.exec()) {
            while (q.next())
                out << q.value(0);
        }
        return out;
    }

private:
    std::unique_ptr<TestDataDir> m_data;
    MemoryCredentialStore m_credentials;
    Database *m_db = nullptr;
};

} // namespace velmora::test
