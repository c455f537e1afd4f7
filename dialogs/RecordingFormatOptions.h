#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// What the stored recording options mean, as the options dialog and the recording settings page
// offer them: the entries of the start and end extension, split, format and MP3 quality boxes in
// the order of the stored indexes (cRecordingSettings), the quality's description and the quota
// of the recordings folder.
//
// Thread: GUI thread (the texts are translated).
class RecordingFormatOptions
{
    Q_DECLARE_TR_FUNCTIONS(RecordingFormatOptions)

public:
    static constexpr int OvertimeCount = 10;
    static constexpr int SplitCount = 8;
    static constexpr int QualityCount = 10;
    // Blanks that set the quality description under the quality box.
    static constexpr int DescriptionIndent = 19;

    // Minutes taken before the start or added after the end, by index.
    static constexpr int OvertimeMinutes[OvertimeCount] = {0, 1, 2, 3, 4, 5, 10, 15, 30, 60};
    // Minutes of file time per part (split 1..5) and MB per part (split 6 and 7).
    static constexpr int SplitMinutes[5] = {5, 10, 15, 30, 60};
    static constexpr int SplitMegabytes[2] = {700, 800};

    // The keys of the quality box and of their descriptions, by stored index. MP3 is written as
    // the station sends it, so the quality is stored and shown, never applied.
    static const char *const QualityKeys[QualityCount];
    static const char *const QualityDescriptionKeys[QualityCount];

    // Quota indexes 1 to 6 of MaxFileSystemSpace, in GB; index 0 is no limit.
    static constexpr int QuotaCount = 7;
    static constexpr int QuotaGigabytes[QuotaCount - 1] = {5, 10, 20, 40, 60, 80};

    static QStringList startExtensionItems();
    static QStringList endExtensionItems();
    static QStringList splitItems();
    static QStringList formatItems();
    static QStringList qualityItems();
    // The description of a quality index; empty outside 0..9.
    static QString qualityDescription(int index);
};
