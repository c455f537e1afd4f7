#pragma once

#include <QString>

// Stores the cloud account as the cloud account page keeps it: the use-cloud and record-in-cloud
// flags, the account name (enciphered) and the password, which goes to the credential store only.
// The cloud login popup stores through here; the cloud account page's setData does the same.
//
// Thread: GUI thread (the credential store is reached from there).
class CloudAccountSettings
{
public:
    // Writes the four values; false when the password could not be kept in a credential store
    // (it is then held for this run only), which the user is to be told.
    static bool store(const QString &account, const QString &password, bool use, bool record);
};
