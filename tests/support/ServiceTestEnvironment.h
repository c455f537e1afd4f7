#pragma once

// Header-only on purpose: it uses the store of the main library, which the support library does
// not link, so each test program compiles it itself.

#include "ServiceDouble.h"
#include "SqlRows.h"
#include "TestFiles.h"

#include "core/AppConfig.h"
#include "service/cInternet.h"
#include "store/Database.h"
#include "store/MemoryCredentialStore.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QtTest>

#include <functional>

namespace velmora::test
{

// What the creator of one request saw when RequestComplete arrived, and whether the request had
// freed itself a moment later.
struct ExchangeOutcome {
    int completions = 0;
    int type = -1;
    bool ok = false;
    bool freedItself = false;
    QByteArray responseData;
};

// Creates a request, lets `start` begin an exchange on it and waits up to `timeoutMs` for the
// exchange to end; a request still alive a moment after its completion is freed here.
inline ExchangeOutcome runExchange(
    const std::function<void(cInternet *)> &start, int timeoutMs = 10000)
{
    ExchangeOutcome out;
    auto *request = new cInternet;
    QPointer<cInternet> guard(request);
    QObject::connect(request, &cInternet::RequestComplete, [&out, request](int type) {
        ++out.completions;
        out.type = type;
        out.ok = request->requestOk;
        out.responseData = request->responseData;
    });
    start(request);
    if (!QTest::qWaitFor([&out] { return out.completions > 0; }, timeoutMs))
        qWarning("the exchange did not end in time");
    QTest::qWait(100);
    out.freedItself = guard.isNull();
    if (guard)
        delete guard.data();
    return out;
}

// Everything a test of the service layer needs: the service double, a data folder whose ini
// names the double as the service (127.0.0.1 and its port) with the test installation's key and
// pattern, loaded, and the process-wide store on a temporary home with an in-memory credential
// store. Make it a member of the test object (or build it in initTestCase); the store stays for
// the whole test program.
class ServiceTestEnvironment
{
public:
    explicit ServiceTestEnvironment(TestIniValues values = TestIniValues())
        : data(withServicePort(values, service.port()))
    {
        const QString error = AppConfig::instance().load();
        if (!error.isEmpty())
            qFatal("service test environment: %s", qPrintable(error));
        Database::setInstanceCredentialStore(&credentials());
        Database::instance();
    }

    // Between test functions: the double forgets its scripts and what it was sent.
    void freshService()
    {
        service.clearScripts();
        service.clearRecord();
    }

    // Transfers still alive on the requests' shared network manager.
    static int liveTransfers()
    {
        return cInternet::networkManager()->findChildren<QNetworkReply *>().size();
    }

    // The process-wide store: the rows of a query (as sqlRows gives them), one statement that
    // must succeed, and settings as the requests read and write them (enciphered).
    static QStringList rows(const QString &sql)
    {
        return sqlRows(Database::instance()->connection(), sql);
    }
    static void exec(const QString &sql) { execOrFail(Database::instance()->connection(), sql); }
    static QString setting(const QString &key)
    {
        return Database::instance()->GetDBSettings(key, true);
    }
    static void setSetting(const QString &key, const QString &value)
    {
        Database::instance()->SetDBSettings(key, value, true);
    }

    static MemoryCredentialStore &credentials()
    {
        static MemoryCredentialStore store;
        return store;
    }

    // Settings as the settings pages store them.
    static void setProxy(bool use, const QString &host = QString(), int port = 0,
        const QString &user = QString(), const QString &password = QString())
    {
        Database *db = Database::instance();
        db->SetDBSettingsBool(QStringLiteral("CFG_Internet_use_proxy"), use);
        db->SetDBSettings(QStringLiteral("CFG_Internet_proxy_server"), host, true);
        db->SetDBSettings(QStringLiteral("CFG_Internet_proxy_port"), QString::number(port), true);
        db->SetDBSettingsBool(QStringLiteral("CFG_Internet_use_auth"), !user.isEmpty());
        db->SetDBSettings(QStringLiteral("CFG_Internet_auth_user"), user, true);
        db->SetDBSettings(Database::ProxyPasswordKey, password, true);
    }

    ServiceDouble service;
    TestDataDir data;

private:
    static TestIniValues withServicePort(TestIniValues values, quint16 port)
    {
        values.servicePort = port;
        return values;
    }
};

} // namespace velmora::test
