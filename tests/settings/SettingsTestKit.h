#pragma once

// Header-only: it reaches the main library, which the support library does not link.

#include "../widgets/KeyTranslator.h"
#include "../widgets/RecordingShellLink.h"
#include "../widgets/SkinTestKit.h"
#include "Gallery.h"
#include "SqlRows.h"
#include "StoreInstance.h"

#include "settings/SettingsPage.h"
#include "widgets/Button.h"
#include "store/SettingsCodec.h"

#include <QCoreApplication>
#include <QHash>
#include <QStringList>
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
    SettingsTestKit()
    {
        store = std::make_unique<StoreInstance>();
        skin = std::make_unique<SkinTestKit>();
        link = std::make_unique<SettingsShellLink>();
        // The texts with places the pages fill; every other key shows as itself.
        catalogue = std::make_unique<KeyTranslator>(QHash<QString, QString> {
            {QStringLiteral("TEXT_POPUP_TIMER_SETTINGS_OVERTIME_PARAMS"), QStringLiteral("%1 Min.")},
            {QStringLiteral("TEXT_POPUP_TIMER_SETTINGS_CUT_PARAMS2_MIN"), QStringLiteral("alle %1 Minuten")},
            {QStringLiteral("TEXT_POPUP_TIMER_SETTINGS_CUT_PARAMS2_MB"), QStringLiteral("alle %1 MB")},
            {QStringLiteral("TEXT_CONFIG_SETTINGS_RECORD_DISKSPACE_GB"), QStringLiteral("höchstens %1 GB")},
            {QStringLiteral("TEXT_SETTINGS_FIRST_STEP"), QStringLiteral("Schritt %1 von %2")},
            {QStringLiteral("TEXT_CONFIG_IMPRINT_PLAYERINFO"), QStringLiteral("[%1|%2|%3|%4]")},
        });
        QCoreApplication::installTranslator(catalogue.get());
        store->exec(QStringLiteral("create table if not exists sys_val_writes (key text)"));
        store->exec(QStringLiteral("create trigger if not exists count_insert after insert on "
                                   "sys_val begin insert into sys_val_writes values (new.key); end"));
        store->exec(QStringLiteral("create trigger if not exists count_update after update on "
                                   "sys_val begin insert into sys_val_writes values (new.key); end"));
    }

    ~SettingsTestKit()
    {
        QCoreApplication::removeTranslator(catalogue.get());
        SettingsPage::setFolderChooser({});
    }

    Database *db() const { return store->db(); }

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
    void forgetWrites() { store->exec(QStringLiteral("delete from sys_val_writes")); }

    // How often a key (or any key) was written to sys_val since the last reset.
    int writes(const QString &key) const
    {
        return store->scalar(QStringLiteral("select count(*) from sys_val_writes where key=?"),
                    {key})
            .toInt();
    }
    int writes() const
    {
        return store->scalar(QStringLiteral("select count(*) from sys_val_writes")).toInt();
    }

    // The row's stored bytes; null when there is no row.
    QByteArray raw(const QString &key) const
    {
        return store->scalar(QStringLiteral("select cast(value as blob) from sys_val where key=?"),
                    {key})
            .toByteArray();
    }
    bool hasRow(const QString &key) const
    {
        return store->scalar(QStringLiteral("select count(*) from sys_val where key=?"), {key})
                   .toInt() > 0;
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
    std::unique_ptr<SkinTestKit> skin;
    std::unique_ptr<SettingsShellLink> link;
    std::unique_ptr<KeyTranslator> catalogue;
};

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
