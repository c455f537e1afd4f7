/*
 * Turns the tables of RecordingFormatOptions into translated entries for the option boxes. An
 * entry's position in a list is the index that is stored, so entries may not be reordered or
 * inserted in the middle without changing what saved settings mean. The texts are translated at
 * each call, so lists fetched before a change of language keep the old wording.
 */
#include "dialogs/RecordingFormatOptions.h"

#include "dialogs/DialogLook.h"

// QT_TRANSLATE_NOOP only marks the keys for the translation tools; tr() looks them up when they
// are used, as no translator need be loaded when this table is set up. Each quality takes two
// places, the plain one and then VBR: QUAL3 is index 4 and QUAL3_VBR index 5.
const char *const RecordingFormatOptions::QualityKeys[QualityCount] = {
    QT_TRANSLATE_NOOP("RecordingFormatOptions", "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL1"),
    QT_TRANSLATE_NOOP("RecordingFormatOptions", "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL1_VBR"),
    QT_TRANSLATE_NOOP("RecordingFormatOptions", "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL2"),
    QT_TRANSLATE_NOOP("RecordingFormatOptions", "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL2_VBR"),
    QT_TRANSLATE_NOOP("RecordingFormatOptions", "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL3"),
    QT_TRANSLATE_NOOP("RecordingFormatOptions", "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL3_VBR"),
    QT_TRANSLATE_NOOP("RecordingFormatOptions", "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL4"),
    QT_TRANSLATE_NOOP("RecordingFormatOptions", "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL4_VBR"),
    QT_TRANSLATE_NOOP("RecordingFormatOptions", "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL5"),
    QT_TRANSLATE_NOOP("RecordingFormatOptions", "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL5_VBR"),
};

// Has to stay in step with QualityKeys, as one index addresses both tables.
const char *const RecordingFormatOptions::QualityDescriptionKeys[QualityCount] = {
    QT_TRANSLATE_NOOP(
        "RecordingFormatOptions", "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL1_ANZEIGE"),
    QT_TRANSLATE_NOOP(
        "RecordingFormatOptions", "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL1_VBR_ANZEIGE"),
    QT_TRANSLATE_NOOP(
        "RecordingFormatOptions", "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL2_ANZEIGE"),
    QT_TRANSLATE_NOOP(
        "RecordingFormatOptions", "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL2_VBR_ANZEIGE"),
    QT_TRANSLATE_NOOP(
        "RecordingFormatOptions", "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL3_ANZEIGE"),
    QT_TRANSLATE_NOOP(
        "RecordingFormatOptions", "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL3_VBR_ANZEIGE"),
    QT_TRANSLATE_NOOP(
        "RecordingFormatOptions", "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL4_ANZEIGE"),
    QT_TRANSLATE_NOOP(
        "RecordingFormatOptions", "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL4_VBR_ANZEIGE"),
    QT_TRANSLATE_NOOP(
        "RecordingFormatOptions", "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL5_ANZEIGE"),
    QT_TRANSLATE_NOOP(
        "RecordingFormatOptions", "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL5_VBR_ANZEIGE"),
};

// The minutes are negated to show time before the start: index 5 gives -5. Index 0 stays a plain
// 0, since an integer has no negative zero.
QStringList RecordingFormatOptions::startExtensionItems()
{
    QStringList items;
    for (int minutes : OvertimeMinutes)
        items << DialogLook::filled(
            tr("TEXT_POPUP_TIMER_SETTINGS_OVERTIME_PARAMS"), QString::number(-minutes));
    return items;
}

// Index 6 gives +10. The plus is set before the whole filled text, so it stands at the number only
// while the translation begins with it.
QStringList RecordingFormatOptions::endExtensionItems()
{
    QStringList items;
    // No sign on no extension, as the start's "0 Min." beside it has none.
    for (int minutes : OvertimeMinutes)
        items << (minutes == 0 ? QString() : QStringLiteral("+")) +
                DialogLook::filled(
                    tr("TEXT_POPUP_TIMER_SETTINGS_OVERTIME_PARAMS"), QString::number(minutes));
    return items;
}

QStringList RecordingFormatOptions::splitItems()
{
    // Entry 0 has no number; entries 1 to 5 come from SplitMinutes and 6 and 7 from
    // SplitMegabytes. Index 4 is therefore SplitMinutes[3], 30 minutes, and index 7 is
    // SplitMegabytes[1], 800 MB; together they make the 8 of SplitCount.
    QStringList items {tr("TEXT_POPUP_TIMER_SETTINGS_CUT_PARAMS1")};
    for (int minutes : SplitMinutes)
        items << DialogLook::filled(
            tr("TEXT_POPUP_TIMER_SETTINGS_CUT_PARAMS2_MIN"), QString::number(minutes));
    for (int megabytes : SplitMegabytes)
        items << DialogLook::filled(
            tr("TEXT_POPUP_TIMER_SETTINGS_CUT_PARAMS2_MB"), QString::number(megabytes));
    return items;
}

// MP3 is index 0 and WAV index 1.
QStringList RecordingFormatOptions::formatItems()
{
    return {tr("TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3"), tr("TEXT_POPUP_TIMER_SETTINGS_FORMAT_WAV")};
}

QStringList RecordingFormatOptions::qualityItems()
{
    QStringList items;
    for (const char *key : QualityKeys)
        items << tr(key);
    return items;
}

QString RecordingFormatOptions::qualityDescription(int index)
{
    // Also covers -1, which a Qt combo box reports when nothing is selected; 9 is the last valid
    // index.
    if (index < 0 || index >= QualityCount)
        return QString();
    return tr(QualityDescriptionKeys[index]);
}
