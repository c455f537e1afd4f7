/*
 * Writes the two flags, then the account name and the password, to the settings store; the
 * password's write alone supplies the return value.
 */
#include "dialogs/CloudAccountSettings.h"

#include "store/Database.h"

bool CloudAccountSettings::store(
    const QString &account, const QString &password, bool use, bool record)
{
    Database *db = Database::instance();
    db->SetDBSettingsBool(QStringLiteral("CFG_Internet_use_cloud"), use);
    db->SetDBSettingsBool(QStringLiteral("CFG_Internet_record_in_cloud"), record);
    db->SetDBSettings(QStringLiteral("CFG_Internet_cloud_user"), account, true);
    return db->SetDBSettings(Database::CloudPasswordKey, password, true);
}
