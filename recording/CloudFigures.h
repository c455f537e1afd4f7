#pragma once

#include <QString>
#include <QtGlobal>

// The cloud account's three figures (seconds) as the store holds them, turned into numbers the one
// way the indicator, the popup and the online test share: a base-10 conversion where a text that
// is not a number, or does not fit 32 bits, counts as 0. Sums and comparisons are 64-bit, since
// the service's figures may lie at the top of the 32-bit range.
//
// Thread: a plain value, any thread.
struct CloudFigures {
    int quota = 0;
    int used = 0;
    int planned = 0;

    // The figures stored now (Database::GetCloudStatus).
    static CloudFigures stored();
    static CloudFigures fromText(const QString &quota, const QString &used, const QString &planned);
    static int toFigure(const QString &text);

    // The account is connected when its quota is above 0.
    bool online() const { return quota > 0; }
    // used + planned exceeds the quota.
    bool overLimit() const { return qint64(quota) < qint64(used) + qint64(planned); }
    // What used + planned lie above the quota, 0 when they do not.
    qint64 excess() const { return overLimit() ? qint64(used) + qint64(planned) - quota : 0; }
};
