#pragma once

// Header-only: it reaches the main library, which the support library does not link.

#include "../widgets/KeyTranslator.h"
#include "../widgets/RecordingShellLink.h"
#include "../widgets/SkinTestKit.h"
#include "Gallery.h"
#include "ServiceTestEnvironment.h"
#include "SqlRows.h"
#include "StoreInstance.h"

#include "settings/SettingsPage.h"
#include "store/SettingsCodec.h"
#include "widgets/Button.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace velmora::test
{

// A shell link that also answers skin parameters.
class SettingsShellLink : public RecordingShellLink
{
public:
    QString GetParam(const QString &name) const override { return params.value(name); }
    QHash<QString, QString> params;
};

// What every settings test program needs: the process-wide store on a fresh file with an
// in-memory credential store, every write to sys_val counted by a trigger into a side table, the
// synthetic skin and a shell link naming the player "Testplayer". Made once per program in
// initTestCase().
class SettingsTestKit
{
public:
    // With `withService` the store comes with the loopback service double (the requests go
    // there) instead of the plain test installation.
    explicit SettingsTestKit(bool withService = false)
    {
        if (withService)
            service = std::make_unique<ServiceTestEnvironment>();
        else
            store = std::make_unique<StoreInstance>();
        skin = std::make_unique<SkinTestKit>();
        link = std::make_unique<SettingsShellLink>();
        // The texts with places the pages fill; every other key shows as itself.
        catalogue = std::make_unique<KeyTranslator>(QHash<QString, QString> {
            {QStringLiteral("TEXT_POPUP_TIMER_SETTINGS_OVERTIME_PARAMS"),
                QStringLiteral("%1 Min.")},
            {QStringLiteral("TEXT_POPUP_TIMER_SETTINGS_CUT_PARAMS2_MIN"),
                QStringLiteral("alle %1 Minuten")},
            {QStringLiteral("TEXT_POPUP_TIMER_SETTINGS_CUT_PARAMS2_MB"),
                QStringLiteral("alle %1 MB")},
            {QStringLiteral("TEXT_CONFIG_SETTINGS_RECORD_DISKSPACE_GB"),
                QStringLiteral("höchstens %1 GB")},
            {QStringLiteral("TEXT_SETTINGS_FIRST_STEP"), QStringLiteral("Schritt %1 von %2")},
            {QStringLiteral("TEXT_CONFIG_IMPRINT_PLAYERINFO"), QStringLiteral("[%1|%2|%3|%4]")},
        });
        QCoreApplication::installTranslator(catalogue.get());
        exec(QStringLiteral("create table if not exists sys_val_writes (key text)"));
        exec(QStringLiteral("create trigger if not exists count_insert after insert on "
                            "sys_val begin insert into sys_val_writes values (new.key); end"));
        exec(QStringLiteral("create trigger if not exists count_update after update on "
                            "sys_val begin insert into sys_val_writes values (new.key); end"));
    }

    ~SettingsTestKit()
    {
        QCoreApplication::removeTranslator(catalogue.get());
        SettingsPage::setFolderChooser({});
    }

    Database *db() const { return Database::instance(); }
    MemoryCredentialStore &credentials()
    {
        return store ? store->credentials() : ServiceTestEnvironment::credentials();
    }

    // One statement with positional values on the GUI thread's connection; warns on failure.
    bool exec(const QString &sql, const QVariantList &values = QVariantList()) const
    {
        return StoreInstance::execOn(db(), sql, values);
    }
    QVariant scalar(const QString &sql, const QVariantList &values = QVariantList()) const
    {
        return StoreInstance::scalarOn(db(), sql, values);
    }
    QStringList rows(const QString &sql) const { return sqlRows(db()->connection(), sql); }

    // Gives the keys empty values through the store (a missing key and an empty one read
    // alike), then forgets every counted write.
    void reset(const QStringList &plainKeys, const QStringList &encipheredKeys = QStringList())
    {
        for (const QString &key : plainKeys)
            db()->SetDBSettings(key, QString(), false);
        for (const QString &key : encipheredKeys)
            db()->SetDBSettings(key, QString(), true);
        forgetWrites();
    }
    void forgetWrites() { exec(QStringLiteral("delete from sys_val_writes")); }

    // How often a key (or any key) was written to sys_val since the last reset.
    int writes(const QString &key) const
    {
        return scalar(QStringLiteral("select count(*) from sys_val_writes where key=?"), {key})
            .toInt();
    }
    int writes() const
    {
        return scalar(QStringLiteral("select count(*) from sys_val_writes")).toInt();
    }

    // The row's stored bytes; null when there is no row.
    QByteArray raw(const QString &key) const
    {
        return scalar(QStringLiteral("select cast(value as blob) from sys_val where key=?"), {key})
            .toByteArray();
    }
    bool hasRow(const QString &key) const
    {
        return scalar(QStringLiteral("select count(*) from sys_val where key=?"), {key}).toInt() >
            0;
    }
    // The value as stored plain.
    QString plain(const QString &key) const { return QString::fromUtf8(raw(key)); }
    // The value of an enciphered row; "<clear>" when the row holds the value unenciphered.
    QString enciphered(const QString &key) const
    {
        const QByteArray bytes = raw(key);
        const QString value = SettingsCodec::decode(bytes, true);
        if (!value.isEmpty() && QString::fromUtf8(bytes) == value)
            return QStringLiteral("<clear>");
        return value;
    }

    std::unique_ptr<StoreInstance> store;
    std::unique_ptr<ServiceTestEnvironment> service;
    std::unique_ptr<SkinTestKit> skin;
    std::unique_ptr<SettingsShellLink> link;
    std::unique_ptr<KeyTranslator> catalogue;
};

// A shown top-level window holding one page of `Page`, sized `size`; `host` owns it.
template<typename Page>
Page *showPage(std::unique_ptr<QWidget> &host, const QSize &size = QSize(300, 320))
{
    host = std::make_unique<QWidget>();
    host->resize(size);
    auto *page = new Page(host.get());
    page->resize(size);
    host->show();
    if (!QTest::qWaitForWindowExposed(host.get()))
        qWarning("page not exposed");
    return page;
}

// What the folder chooser answers in the folder tests, in `dir`: "writable" the folder itself,
// "new" a folder still to be made, "belowfile" a path below a regular file, else nothing.
inline QString chooserAnswer(const QTemporaryDir &dir, const QString &kind)
{
    QFile file(dir.path() + QStringLiteral("/plain"));
    if (file.open(QIODevice::WriteOnly))
        file.close();
    if (kind == QLatin1String("writable"))
        return dir.path();
    if (kind == QLatin1String("new"))
        return dir.path() + QStringLiteral("/a/b");
    if (kind == QLatin1String("belowfile"))
        return dir.path() + QStringLiteral("/plain/sub");
    return QString();
}

// A translator for the duration of a test.
class ScopedTranslator
{
public:
    explicit ScopedTranslator(QHash<QString, QString> texts)
        : m_translator(std::move(texts))
    {
        QCoreApplication::installTranslator(&m_translator);
    }
    ~ScopedTranslator() { QCoreApplication::removeTranslator(&m_translator); }

private:
    KeyTranslator m_translator;
};

} // namespace velmora::test
