#pragma once

#include <QCoreApplication>
#include <QString>

// The choices of a recording's options as the options dialog and the recording settings page
// offer them, in the order of the stored indexes (cRecordingSettings): the extension minutes,
// the split sizes, the MP3 qualities and the quota of the recordings folder. The texts are keys
// of the catalogue's context "velmora".
//
// Thread: any (constant tables).
namespace RecordingFormatOptions
{

inline constexpr int OvertimeCount = 10;
// Minutes taken before the start (shown negative) and added after the end, by index.
inline constexpr int OvertimeMinutes[OvertimeCount] = {0, 1, 2, 3, 4, 5, 10, 15, 30, 60};

inline constexpr int SplitCount = 8;
// Split indexes 1 to 5: a new part every so many minutes of file time.
inline constexpr int SplitMinutes[5] = {5, 10, 15, 30, 60};
// Split indexes 6 and 7: a new part at so many MiB.
inline constexpr int SplitMegabytes[2] = {700, 800};

inline constexpr int QualityCount = 10;
inline const char *const QualityKeys[QualityCount] = {
    QT_TRANSLATE_NOOP("velmora", "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL1"),
    QT_TRANSLATE_NOOP("velmora", "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL1_VBR"),
    QT_TRANSLATE_NOOP("velmora", "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL2"),
    QT_TRANSLATE_NOOP("velmora", "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL2_VBR"),
    QT_TRANSLATE_NOOP("velmora", "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL3"),
    QT_TRANSLATE_NOOP("velmora", "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL3_VBR"),
    QT_TRANSLATE_NOOP("velmora", "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL4"),
    QT_TRANSLATE_NOOP("velmora", "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL4_VBR"),
    QT_TRANSLATE_NOOP("velmora", "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL5"),
    QT_TRANSLATE_NOOP("velmora", "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL5_VBR"),
};
// The description of each quality shown beside the choice.
inline const char *const QualityDescriptionKeys[QualityCount] = {
    QT_TRANSLATE_NOOP("velmora", "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL1_ANZEIGE"),
    QT_TRANSLATE_NOOP("velmora", "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL1_VBR_ANZEIGE"),
    QT_TRANSLATE_NOOP("velmora", "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL2_ANZEIGE"),
    QT_TRANSLATE_NOOP("velmora", "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL2_VBR_ANZEIGE"),
    QT_TRANSLATE_NOOP("velmora", "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL3_ANZEIGE"),
    QT_TRANSLATE_NOOP("velmora", "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL3_VBR_ANZEIGE"),
    QT_TRANSLATE_NOOP("velmora", "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL4_ANZEIGE"),
    QT_TRANSLATE_NOOP("velmora", "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL4_VBR_ANZEIGE"),
    QT_TRANSLATE_NOOP("velmora", "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL5_ANZEIGE"),
    QT_TRANSLATE_NOOP("velmora", "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL5_VBR_ANZEIGE"),
};

// Quota indexes 1 to 6 of MaxFileSystemSpace, in GB; index 0 is no limit.
inline constexpr int QuotaCount = 7;
inline constexpr int QuotaGigabytes[QuotaCount - 1] = {5, 10, 20, 40, 60, 80};

inline QString translated(const char *key)
{
    return QCoreApplication::translate("velmora", key);
}

} // namespace RecordingFormatOptions
