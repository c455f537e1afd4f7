/*
 * Turns a list row's id and a part number into a filled detail page. SetId finds the row's
 * broadcast, picks the broadcast to show, then writes texts, picture, episode list, info box,
 * status and buttons in that order. Those steps take no broadcast as argument but read
 * m_rowSendung, m_sendung, m_groupRow and m_rowIndex, so these must be set before a step runs. The
 * static text helpers depend only on their arguments and the installed translation. Two things
 * reach the page later on their own: the image manager's signal, which runs SetBild again, and the
 * download timer, which calls refresh.
 */
#include "browse/views/BroadcastDetailView.h"

#include "browse/views/DetailContentWidget.h"
#include "browse/views/DetailDialogs.h"
#include "browse/views/DetailFunctionWidget.h"
#include "browse/views/DetailInfoWidget.h"
#include "browse/views/DetailPageHost.h"
#include "browse/views/DetailStatusWidget.h"
#include "core/OutsideText.h"
#include "core/PlayerHelpers.h"
#include "playback/cChannel.h"
#include "playback/engine/AudioFrameHeader.h"
#include "recording/cRecordingSettings.h"
#include "recording/cSendung.h"
#include "service/ServiceClock.h"
#include "store/Database.h"
#include "widgets/ImageManager.h"
#include "widgets/Label.h"
#include "widgets/SkinFrame.h"
#include "widgets/cResourceManager.h"

#include <QCoreApplication>
#include <QFile>
#include <QLayout>
#include <QLocale>
#include <QPixmap>

namespace
{
// The three font numbers are handed to AddLabel in fillInfo: one for the genre line, one for time
// and station, one for the recording options.
constexpr int GenreFont = 52;
constexpr int FactFont = 53;
constexpr int OptionsFont = 54;
// The recording options hold a position in this table, not minutes: position 6 means 10 minutes.
// Reordering the entries would change what stored options display, and extensionText checks for
// exactly the positions 0 to 9.
constexpr int OvertimeMinutes[] = {0, 1, 2, 3, 4, 5, 10, 15, 30, 60};
// Selected by the split option's values 1 to 5, so 1 is 5 minutes and 5 is 60 minutes.
constexpr int SplitMinutes[] = {5, 10, 15, 30, 60};
// Continues the numbering of the split option after the minutes: value 6 is 700 and value 7 is
// 800.
constexpr int SplitMegabytes[] = {700, 800};

// Day names in the language of the interface: the shipped catalogue is German, and without it
// the texts are the keys.
QLocale uiLocale()
{
    // Qt hands back the key itself when no translation is found, so comparing the result with the
    // key shows whether a catalogue is loaded.
    const QString probe = QCoreApplication::translate("BroadcastDetailView", "TEXT_POPUP_JA");
    return probe == QLatin1String("TEXT_POPUP_JA") ? QLocale() : QLocale(QLocale::German);
}

// Takes its argument by value because QString::remove changes the string in place; the caller's
// broadcast field stays as it was.
QString withoutZeroWidthMark(QString text)
{
    // The service's texts carry the byte-order mark as an entity inside their HTML.
    text.remove(QStringLiteral("&#65279;"));
    return text;
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}
} // namespace

BroadcastDetailView::BroadcastDetailView(QWidget *parent)
    : DetailView(parent)
{
    // The signal can come at a time when no broadcast is set, which is why SetBild checks its
    // pointers first. SetBild takes no arguments, so it runs for any loaded image and simply asks
    // for the page's own picture again.
    connect(
        ImageManager::instance(), &ImageManager::imageLoaded, this, &BroadcastDetailView::SetBild);
    // Single shot means that one start gives one refresh. The refreshing goes on only as long as
    // fillActions starts the timer anew, so it ends by itself once the download is over.
    m_downloadRefresh.setSingleShot(true);
    m_downloadRefresh.setInterval(DownloadRefreshMs);
    connect(&m_downloadRefresh, &QTimer::timeout, this, &BroadcastDetailView::refresh);
}

// Dropping the empty entries closes the gaps: if the second of three ids no longer loads, part 2
// is the former third entry. SetId and the episode list widget both take their entries from here,
// which keeps their part numbers in step.
QList<cSendung *> BroadcastDetailView::episodes() const
{
    QList<cSendung *> out;
    if (!m_rowSendung)
        return out;
    // A row purged meanwhile has no object: it has no line in the list, no part number and no
    // files, as in the result lists, whose episode lines lead here.
    for (cSendung *episode : m_rowSendung->GetFolgen(m_rowIndex)) {
        if (episode)
            out << episode;
    }
    return out;
}

// Loads the row from the cloud or local store, as isCloudPage says, and settles which broadcast is
// shown before any fill step runs. Part 0 shows the row itself; parts count from 1. If the id is
// 0, the row does not load or the part does not exist, it returns before the texts, picture, info,
// status and buttons are filled.
void BroadcastDetailView::SetId(int id, int part)
{
    DetailView::SetId(id, part);
    // Cleared before the early returns below, so that a failed lookup leaves no row behind and
    // SetBild and episodes do nothing.
    m_rowSendung = nullptr;
    if (id == 0 || !m_info)
        return;
    cSendung *row = isCloudPage() ? Database::instance()->GetCloudSendung(id, false)
                                  : Database::instance()->GetSendung(id, false);
    if (!row)
        return;
    m_rowSendung = row;
    DetailPageHost *host = DetailPageHost::current();
    // The position in the list is needed for the grouped ids read next and, in episodes, for the
    // row's episode list.
    if (host->hasListView())
        m_rowIndex = host->getIndexAt(host->getRow(id));
    const QVariantList ids =
        m_rowIndex.model() ? m_rowIndex.data(cSendung::GroupedIdsRole).toList() : QVariantList();
    // True only for the row as a whole, never for one of its episodes. As part is 0 then,
    // m_sendung and m_rowSendung are the same object whenever this flag is set.
    m_groupRow = !ids.isEmpty() && part == 0;
    m_sendung = row;
    if (part > 0) {
        // Parts count from 1 and the list from 0, so part 3 reads entry 2. QList::value gives the
        // null default for a part beyond the end instead of failing.
        m_sendung = episodes().value(part - 1, nullptr);
        if (!m_sendung)
            return;
    }

    // The tip page takes its texts from the row's broadcast even when a part is chosen, while the
    // other one uses the shown broadcast.
    if (host->currentGroup() == FilterManager::ProgramTipBroadcastGroup)
        SetContentProgrammTipp();
    else
        SetContentDBProgramm();
    SetBild();

    // Taken out first in every case, because a row without grouped ids sets no new widget and
    // would otherwise keep the list of the broadcast shown before.
    m_content->setSequenceWidget(nullptr);
    if (!ids.isEmpty())
        m_content->setSequenceWidget(DetailDialogs::current()->broadcastSequence(
            row, part, episodes(), m_content->sequenceWidth()));

    fillInfo();
    fillStatus();
    fillActions();
    // Has to follow fillActions, which clears the function box and adds the buttons that are laid
    // out here.
    m_function->AdjustLayouts();
    if (layout())
        layout()->activate();
}

// Negative lengths count as 0. The hours simply go on growing: 3725 seconds give " (01:02:05)" and
// 90000 give " (25:00:00)". The leading blank lets callers append the text directly to a time.
QString BroadcastDetailView::durationText(int seconds)
{
    seconds = qMax(0, seconds);
    return QString::asprintf(
        " (%02d:%02d:%02d)", seconds / 3600, seconds % 3600 / 60, seconds % 60);
}

// The length is in seconds. For a recording it is printed as such; otherwise it is added to the
// start to get the end, so 22:30 with 5400 seconds reads "22:30 - 00:00". The end carries no date,
// even past midnight. A text that does not parse as a date goes through prepareDetailTime instead.
QString BroadcastDetailView::timeLine(const QString &datum, int dauer, int status)
{
    const QDateTime start = PlayerHelpers::getQDateTime(datum);
    if (!start.isValid())
        return PlayerHelpers::prepareDetailTime(datum);
    const QString begin = uiLocale().toString(start, QStringLiteral("ddd, dd.MM.yy | HH:mm"));
    if (status == cSendung::Recorded)
        return begin + durationText(dauer);
    return begin + QStringLiteral(" - ") + start.addSecs(dauer).toString(QStringLiteral("HH:mm"));
}

// Describes the options, not a file. Any format other than 0 or 1, or a quality outside 0 to 9,
// gives an empty text, and this range check is what keeps the two table lookups inside their
// bounds.
QString BroadcastDetailView::formatText(const cRecordingSettings &settings)
{
    static const char *const qualities[] = {
        QT_TRANSLATE_NOOP("BroadcastDetailView", "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL1"),
        QT_TRANSLATE_NOOP("BroadcastDetailView", "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL1_VBR"),
        QT_TRANSLATE_NOOP("BroadcastDetailView", "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL2"),
        QT_TRANSLATE_NOOP("BroadcastDetailView", "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL2_VBR"),
        QT_TRANSLATE_NOOP("BroadcastDetailView", "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL3"),
        QT_TRANSLATE_NOOP("BroadcastDetailView", "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL3_VBR"),
        QT_TRANSLATE_NOOP("BroadcastDetailView", "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL4"),
        QT_TRANSLATE_NOOP("BroadcastDetailView", "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL4_VBR"),
        QT_TRANSLATE_NOOP("BroadcastDetailView", "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL5"),
        QT_TRANSLATE_NOOP("BroadcastDetailView", "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL5_VBR"),
    };
    // Runs parallel to the quality names above, two entries for each step, the second being the
    // VBR one. Setting 3 gives the name QUAL2_VBR and the rate 196. A change to one table needs
    // the same change in the other.
    static const int rates[] = {256, 256, 196, 196, 128, 128, 96, 96, 64, 64};
    if (settings.aufnahme_format == 1)
        return tr("TEXT_POPUP_TIMER_SETTINGS_FORMAT_WAV");
    if (settings.aufnahme_format != 0 || settings.format_setting < 0 || settings.format_setting > 9)
        return QString();
    const int q = settings.format_setting;
    return QCoreApplication::translate("BroadcastDetailView", qualities[q]) +
        QStringLiteral(" | ") + tr("TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3") +
        QStringLiteral(", %1 ").arg(rates[q]) + tr("TEXT_KBIT");
}

// Recognises WAV by its RIFF header; otherwise it skips a leading ID3 tag and searches byte by
// byte for two matching MPEG audio frames in a row. Only the start of the file is read, so a tag
// longer than that leaves nothing to search and the result is empty, which makes fillInfo fall
// back to the options.
QString BroadcastDetailView::recordedFormatText(const QString &file)
{
    QFile in(file);
    if (file.isEmpty() || !in.open(QIODevice::ReadOnly))
        return QString();
    // Enough for a tag at the front and a few frames after it.
    const QByteArray head = in.read(256 * 1024);
    const auto *bytes = reinterpret_cast<const uint8_t *>(head.constData());
    const qsizetype size = head.size();
    if (size >= 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE")
        return tr("TEXT_POPUP_TIMER_SETTINGS_FORMAT_WAV");
    qsizetype at = 0;
    // The tag can hold pictures or other data with bytes that look like a frame header, so the
    // search starts behind it.
    if (size >= 10 && head.startsWith("ID3")) {
        // The tag's size is stored in four bytes of seven bits each.
        const qsizetype tag = (qsizetype(bytes[6] & 0x7f) << 21) |
            (qsizetype(bytes[7] & 0x7f) << 14) | (qsizetype(bytes[8] & 0x7f) << 7) |
            qsizetype(bytes[9] & 0x7f);
        // The stored size leaves out the tag's own 10-byte header. Size bytes 0, 0, 2, 1 mean 2 *
        // 128 + 1 = 257, so the search starts at offset 267.
        at = 10 + tag;
    }
    // The bound keeps a full header's length readable at each offset, so the parser gets at least
    // kMaxHeaderBytes. If the tag reaches beyond the data read, the loop body does not run at all.
    for (; at + qsizetype(AudioFrameHeader::kMaxHeaderBytes) <= size; ++at) {
        const AudioFrameHeader first = AudioFrameHeader::parse(bytes + at, size_t(size - at));
        if (first.kind != AudioFrameHeader::MpegAudio || first.frameLength <= 0)
            continue;
        // A second frame where the first one ends confirms the sync.
        const qsizetype next = at + first.frameLength;
        // The following header lies beyond the data that was read, so the frame cannot be
        // confirmed and the search ends without a result.
        if (next + qsizetype(AudioFrameHeader::kMaxHeaderBytes) > size)
            break;
        // A chance match in other data is unlikely to be followed by a matching header at exactly
        // its computed end. If it is not, the search goes on one byte further, not at the end of
        // the false frame.
        const AudioFrameHeader second = AudioFrameHeader::parse(bytes + next, size_t(size - next));
        if (!second.isValid() || !first.sameStream(second))
            continue;
        // The rate is that of the first confirmed frame, turned from bits into kilobits: 128000
        // becomes 128.
        return tr("TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3") +
            QStringLiteral(", %1 ").arg(first.bitRate / 1000) + tr("TEXT_KBIT");
    }
    return QString();
}

// Puts the lead and the overrun into one text: position 2 at the start and 6 at the end fill in 2
// and 10 minutes.
QString BroadcastDetailView::extensionText(const cRecordingSettings &settings)
{
    // A position outside the table leaves the text as it is, with its placeholder, rather than
    // reading past the array.
    const auto minutes = [](int index, const QString &text) {
        return index >= 0 && index <= 9 ? text.arg(OvertimeMinutes[index]) : text;
    };
    return minutes(settings.anfang_verlaengern, QStringLiteral("-%1")) + QStringLiteral("/+") +
        minutes(settings.ende_verlaengern, tr("TEXT_POPUP_TIMER_SETTINGS_OVERTIME_PARAMS"));
}

// One number encodes both the kind and the size of a split: 0 has a text of its own, 1 to 5 are
// minutes and 6 and 7 megabytes. Value 3 reads SplitMinutes[2], which is 15, and value 7 reads
// SplitMegabytes[1], which is 800.
QString BroadcastDetailView::splitText(int schneiden)
{
    if (schneiden == 0)
        return tr("TEXT_DETAILS_TIMER_SETTINGS_CUT_PARAMS1");
    if (schneiden >= 1 && schneiden <= 5)
        return tr("TEXT_POPUP_TIMER_SETTINGS_CUT_PARAMS2").arg(SplitMinutes[schneiden - 1]) +
            QLatin1Char(' ') + tr("TEXT_SETTINGS_CUTDIRECT_MIN");
    if (schneiden == 6 || schneiden == 7)
        return tr("TEXT_POPUP_TIMER_SETTINGS_CUT_PARAMS2").arg(SplitMegabytes[schneiden - 6]) +
            QLatin1Char(' ') + tr("TEXT_SETTINGS_CUTDIRECT_MB");
    return tr("TEXT_POPUP_TIMER_SETTINGS_CUT_PARAMS2");
}

// Puts the grey part marker in front of the text. A text that is an HTML paragraph gets it right
// behind the opening tag, at position 3, so that marker and text share one line: "<p>Text" becomes
// "<p>", marker, "Text". An empty text gets the marker without the separator.
QString BroadcastDetailView::AddFolgenToContentText(const QString &marker, const QString &text)
{
    const QString grey = QStringLiteral("<font color=\"#666666\">");
    if (text.startsWith(QLatin1String("<p>")))
        return QString(text).insert(3, grey + marker + QStringLiteral(" | </font>"));
    if (text.isEmpty())
        return grey + marker + QStringLiteral("</font>");
    return grey + marker + QStringLiteral(" | </font>") + text;
}

// The first number is the current part, the second the number of parts. A current part of 0 is
// shown as part 1.
QString BroadcastDetailView::episodeMarker(const cSendung *s)
{
    return tr("TEXT_DETAILS_CONTENT_FOLGE")
        .arg(s->vorschau_aktuellerteil == 0 ? 1 : s->vorschau_aktuellerteil)
        .arg(s->vorschau_anzahlteile);
}

// Each kind of presentation picks its own fields and order. Both pointers must be valid, and
// callers pass empty strings, since a kind other than 1 to 3 writes nothing.
void BroadcastDetailView::presentationTexts(
    const cSendung *s, bool headlineAlways, QString *text, QString *extra)
{
    // An empty field drops its line break and its prefix too, so no blank line or lone
    // introductory word is left over.
    const auto append = [extra](const QString &prefix, const QString &field) {
        if (!field.isEmpty())
            *extra += QStringLiteral("<br/>") + prefix + field;
    };
    // With headlineAlways an empty headline still yields a pair of quotation marks; without it the
    // text stays empty. This affects case 1 only, as case 3 quotes the headline whatever the flag
    // says.
    const QString quotedHeadline =
        headlineAlways || !s->inhalt_headline.isEmpty() ? quoted(s->inhalt_headline) : QString();
    switch (s->vorschau_darstellungsart) {
    case 1:
        *text =
            s->vorschau_beschreibung.isEmpty() ? s->inhalt_beschreibung : s->vorschau_beschreibung;
        *extra = quotedHeadline;
        append(tr("TEXT_DETAILS_CONTENT_VON") + QLatin1Char(' '), s->inhalt_interpret);
        // Genre 21 is the audio book: its cast reads.
        append(
            (s->genre == 21 ? tr("TEXT_DETAILS_CONTENT_LIEST") : tr("TEXT_DETAILS_CONTENT_MIT")) +
                QLatin1Char(' '),
            s->inhalt_mitwirkende);
        append(tr("TEXT_DETAILS_CONTENT_PRODUKTION") + QLatin1Char(' '), s->inhalt_jahr);
        break;
    case 2:
        *text = s->vorschau_beschreibung;
        *extra = s->inhalt_interpret;
        append(QString(), s->inhalt_wo);
        append(QString(), s->inhalt_jahr);
        break;
    case 3:
        *text =
            s->vorschau_beschreibung.isEmpty() ? s->inhalt_beschreibung : s->vorschau_beschreibung;
        *extra = quoted(s->inhalt_headline);
        append(QString(), s->inhalt_interpret);
        append(QString(), s->inhalt_wo);
        append(QString(), s->inhalt_jahr);
        append(tr("TEXT_DETAILS_CONTENT_MIT"), s->inhalt_mitwirkende);
        break;
    default:
        break;
    }
}

// Writes the texts for pages other than the tips. A group row that is no series describes the
// programme as a whole; a series row, an episode or a plain row describes the single broadcast.
void BroadcastDetailView::SetContentDBProgramm()
{
    cSendung *s = m_sendung;
    if (!s)
        return;
    const bool series = m_groupRow && s->IsRegelmaessigeSendung() == cSendung::Series;
    QString title;
    // The broadcast's own title, unless the row stands for a group that is no series. Such a row
    // gets the station's name with the quoted programme name, or the programme name alone when the
    // station is not found.
    if (!m_groupRow || series) {
        title = s->GetTitel();
    } else if (cChannel *channel = Database::instance()->GetChannel(s->channel_id)) {
        title = channel->GetSenderName() + QLatin1Char(' ') + quoted(s->sendung_name);
    } else {
        title = s->sendung_name;
    }
    QString text;
    QString extra;
    if (m_groupRow && !series) {
        text =
            s->sendung_beschreibung.isEmpty() ? s->vorschau_beschreibung : s->sendung_beschreibung;
    } else {
        // Without a special presentation the order of the two descriptions depends on the status:
        // a recording prefers the programme's description and falls back to the preview, anything
        // else does it the other way round.
        if (s->vorschau_darstellungsart == 0) {
            if (s->status != cSendung::Recorded)
                text = s->vorschau_beschreibung;
            if (text.isEmpty())
                text = s->sendung_beschreibung;
            if (text.isEmpty())
                text = s->vorschau_beschreibung;
        } else {
            presentationTexts(s, true, &text, &extra);
        }
        // A group row stands for several broadcasts, so the part number of one of them would be
        // misleading there.
        if (!m_groupRow && s->vorschau_anzahlteile >= 2) {
            text = AddFolgenToContentText(episodeMarker(s), text);
        }
    }
    title = withoutZeroWidthMark(title);
    text = withoutZeroWidthMark(text);
    extra = withoutZeroWidthMark(extra);
    m_content->SetName(title);
    const bool hasEpisodes =
        m_rowIndex.model() && !m_rowIndex.data(cSendung::GroupedIdsRole).toList().isEmpty();
    // The breaks go to whichever block comes last: the extra information if there is some,
    // otherwise the main text.
    if (hasEpisodes) {
        // Room above the fold-out list.
        if (!extra.isEmpty())
            extra += QStringLiteral("<br/><br/>");
        else
            text += QStringLiteral("<br/><br/>");
    }
    m_content->SetContentText(text);
    m_content->SetContentZusatzinfo(extra);
}

// Title and description are filled only when vorschau_istipp is set. The part marker does not
// depend on it, so a broadcast of several parts may show the marker alone.
void BroadcastDetailView::SetContentProgrammTipp()
{
    cSendung *s = m_rowSendung;
    if (!s)
        return;
    QString title;
    QString text;
    QString extra;
    if (s->vorschau_istipp != 0) {
        title = s->vorschau_headline.isEmpty() ? s->inhalt_headline : s->vorschau_headline;
        if (s->vorschau_darstellungsart == 0)
            text = s->vorschau_beschreibung;
        else
            presentationTexts(s, false, &text, &extra);
    }
    // With an empty text the marker stands alone, without a separator.
    if (s->vorschau_anzahlteile >= 2) {
        text = AddFolgenToContentText(episodeMarker(s), text);
    }
    m_content->SetName(withoutZeroWidthMark(title));
    m_content->SetContentText(withoutZeroWidthMark(text));
    m_content->SetContentZusatzinfo(withoutZeroWidthMark(extra));
}

void BroadcastDetailView::SetBild()
{
    if (!m_rowSendung || !m_sendung || !m_content)
        return;
    // A group row that is no series shows the row's default picture; a series, an episode or a
    // plain row shows the picture of the shown broadcast.
    const QString url = m_groupRow && m_rowSendung->IsRegelmaessigeSendung() != cSendung::Series
        ? m_rowSendung->GetDefaultBild()
        : m_sendung->GetBild();
    m_content->SetBild(QPixmap::fromImage(ImageManager::instance()->getImage(url, false)));
}

// Chooses the key under which the options are loaded: the broadcast's id, or for a local group row
// its repeat rule. Rules go in as negative numbers, which keeps them apart from broadcast ids:
// rule 12 loads -12, and a row without a rule loads 0.
void BroadcastDetailView::loadOptions(cRecordingSettings &settings, bool cloud)
{
    if (cloud) {
        // Must come before Load, which is given only an id and has no other hint here that the id
        // belongs to a cloud recording.
        settings.setIsCloudRecording();
        settings.Load(m_sendung->id);
        return;
    }
    if (m_groupRow) {
        const int rule = Database::instance()->RepeatRuleOf(m_id);
        settings.Load(rule > 0 ? -rule : 0);
        return;
    }
    settings.Load(m_sendung->id);
}

// Rebuilds the info box from the top down, so the order of the calls is the order on the page. It
// relies on SetId having set both broadcasts, as neither pointer is checked.
void BroadcastDetailView::fillInfo()
{
    cSendung *s = m_sendung;
    m_info->Clear();
    m_info->AddLabel(GenreFont, (m_groupRow ? m_rowSendung : s)->GetGenreString(), false);
    QString time;
    if (m_groupRow)
        time = s->GetSendezeit() +
            (s->status == cSendung::Recorded ? durationText(s->dauer) : QString());
    else
        time = timeLine(s->datum, s->dauer, s->status);
    m_info->AddLabel(FactFont, time, false);
    if (cChannel *channel = Database::instance()->GetChannel(s->channel_id)) {
        // The station's and the broadcast's names are outside texts: neither may reorder the
        // other.
        const QString name = channel->GetSenderName();
        m_info->AddLabel(FactFont,
            s->sendung_id == 0 || s->m_isCloud ? name
                                               : OutsideText::isolated(name) + QLatin1Char(' ') +
                    quoted(OutsideText::isolated(s->sendung_name)),
            false);
    }
    // The homepage is taken from the row's broadcast, also when an episode is shown. The icon is
    // added in either case but connected only when there is an address to open.
    const bool hasHome = !m_rowSendung->homepage.isEmpty();
    Label *home = m_info->addHomeIcon(tr("TEXT_OPTIONS_TOOL_HOME_BROADCAST"), hasHome);
    if (hasHome)
        connect(home, &Label::clicked, this, &BroadcastDetailView::slotGoHome);
    if (!s->m_isCloud) {
        // A cloud broadcast gets no recommend icon at all. A local one with sendung_id 0 gets the
        // icon, but without a click action.
        const bool recommendable = s->sendung_id != 0;
        Label *recommend =
            m_info->addRecommendIcon(tr("TEXT_OPTIONS_TOOL_EMPFEHLEN_BROADCAST"), recommendable);
        if (recommendable)
            connect(recommend, &Label::clicked, this, &BroadcastDetailView::slotRecommend);
    }
    const auto picture = [this](int resource, bool fixedWidth) {
        Label *label = m_info->AddLabel(OptionsFont, QString(), true);
        if (fixedWidth)
            label->setFixedSize(SkinFrame::width(resource), SkinFrame::height(resource));
        else
            label->setFixedHeight(SkinFrame::height(resource));
        label->setAnim(resource, 0, 0, fixedWidth ? 0 : 2, 0);
        return label;
    };
    if (s->status == cSendung::Recorded) {
        // What was written, read from the file; the options only when the file says nothing.
        QString format = recordedFormatText(s->GetPlaylist().value(0));
        if (format.isEmpty()) {
            cRecordingSettings settings;
            loadOptions(settings, false);
            format = formatText(settings);
        }
        m_info->AddSpacing(8);
        // In a protected recording the format is followed by a separator and a picture, and the
        // empty label closes the row. Without protection the format closes the row itself.
        if (s->geschuetzt != 0) {
            m_info->AddLabel(OptionsFont, format + QStringLiteral(" | "), true);
            picture(150, true);
            m_info->AddLabel(0, QString(), false);
        } else {
            m_info->AddLabel(OptionsFont, format, false);
        }
    }
    // These are raw status values, whereas fillStatus and fillActions use the names. A status
    // missing here shows no recording options on the page.
    static const QList<int> planned = {1, 3, 4, 5, 9, 15, 16};
    if (planned.contains(s->status)) {
        cRecordingSettings settings;
        const bool cloud = s->m_isCloud;
        loadOptions(settings, cloud);
        // Cloud recordings show neither the format nor, further down, the split setting; the
        // extension and the shutdown mark apply to both kinds.
        if (!cloud) {
            m_info->AddSpacing(8);
            m_info->AddLabel(OptionsFont, formatText(settings), false);
        }
        Label *extension = m_info->AddLabel(OptionsFont, extensionText(settings), true);
        extension->setFixedHeight(SkinFrame::height(268));
        extension->setAnim(268, 0, 0, 2, 0);
        if (!cloud) {
            m_info->AddLabel(OptionsFont, QStringLiteral(" | "), true);
            Label *split = m_info->AddLabel(OptionsFont, splitText(settings.schneiden), true);
            split->setFixedHeight(SkinFrame::height(269));
            split->setAnim(269, 0, 0, 2, 0);
        }
        if (settings.runterfahren) {
            m_info->AddLabel(OptionsFont, QStringLiteral(" | "), true);
            picture(267, true);
        }
        m_info->AddLabel(0, QString(), false);
    }
}

// Maps the status to an icon and a line of text. Statuses without a case leave the box empty, as
// it was cleared first.
void BroadcastDetailView::fillStatus()
{
    m_status->Clear();
    cSendung *s = m_sendung;
    const bool repeating = s->IsRegelmaessigeSendung() != 0;
    // Shared by planned and running recordings, which get a second icon when the broadcast
    // repeats. The text arrives as a plain key and is translated here; QT_TRANSLATE_NOOP at the
    // calls only marks the keys so that Qt's tools collect them.
    const auto planned = [&](int icon, const char *text) {
        m_status->AddStatusIcon(icon);
        if (repeating)
            m_status->AddStatusIcon(263);
        m_status->SetStatusText(QCoreApplication::translate("BroadcastDetailView", text));
    };
    const auto failed = [&](const char *text) {
        m_status->AddStatusIcon(276);
        m_status->SetStatusText(QCoreApplication::translate("BroadcastDetailView", text));
    };
    switch (s->status) {
    case cSendung::Planned:
    case cSendung::CloudPlanned:
        planned(274, QT_TRANSLATE_NOOP("BroadcastDetailView", "TEXT_STATUS_RECOK"));
        break;
    case cSendung::CloudPlannedOverlap:
        planned(276, QT_TRANSLATE_NOOP("BroadcastDetailView", "TEXT_STATUS_RECOVERLAP_CLOUD"));
        break;
    case cSendung::CloudPlannedCapped:
        planned(
            276, QT_TRANSLATE_NOOP("BroadcastDetailView", "TEXT_STATUS_CLOUD_SCHEDULED_CAPPED"));
        break;
    case cSendung::RecordingNow:
    case cSendung::CloudRecording:
        planned(272, QT_TRANSLATE_NOOP("BroadcastDetailView", "TEXT_STATUS_RECON"));
        break;
    case cSendung::CloudCapped:
        failed(QT_TRANSLATE_NOOP("BroadcastDetailView", "TEXT_STATUS_RECFAILED_CAPPED"));
        break;
    case cSendung::CloudCancelled:
        failed(QT_TRANSLATE_NOOP("BroadcastDetailView", "TEXT_STATUS_RECFAILED_CANCELED"));
        break;
    case cSendung::CloudNoStream:
        failed(QT_TRANSLATE_NOOP("BroadcastDetailView", "TEXT_STATUS_RECFAILED_NO_STREAM"));
        break;
    case cSendung::CloudStorageLimit:
        failed(QT_TRANSLATE_NOOP("BroadcastDetailView", "TEXT_STATUS_RECFAILED_STORAGE_LIMIT"));
        break;
    case cSendung::CloudOverlap:
        failed(QT_TRANSLATE_NOOP("BroadcastDetailView", "TEXT_STATUS_RECFAILED_OVERLAP"));
        break;
    default:
        break;
    }
}

// Offers the actions that fit the shown broadcast's status. The slots are named through SLOT, so
// Qt looks them up by text at run time: renaming a slot without changing it here still compiles.
void BroadcastDetailView::fillActions()
{
    m_function->Clear();
    // Stopped on every rebuild, so a tick pending for the broadcast shown before cannot carry
    // over. Only the branch for a running download starts it again.
    m_downloadRefresh.stop();
    cSendung *s = m_sendung;
    DetailFunctionWidget *f = m_function;
    using L = DetailFunctionWidget;
    // Repetition belongs to the row, so the wording follows the row's broadcast even while one of
    // its episodes is shown.
    const bool rowRepeating = m_rowSendung->IsRegelmaessigeSendung() != 0;
    const QString repeatKey =
        rowRepeating ? tr("TEXT_OPTIONS_REC_ONCE_DET") : tr("TEXT_OPTIONS_REC_REGULAR_DET");
    switch (s->status) {
    case cSendung::GuideEntry:
        // Compared by the service's clock. Before the start, planning is the main action; from the
        // start on, listening to the station takes that place and planning moves to the side.
        if (ServiceClock::now() < PlayerHelpers::getQDateTime(s->datum)) {
            f->AddLabel(L::Head, 271, tr("TEXT_OPTIONS_TIMER"), QString(), SLOT(slotTimer()), this);
        } else {
            f->AddLabel(L::Head, 259, tr("TEXT_OPTIONS_LISTEN"), QString(),
                SLOT(slotWiedergebenSender()), this);
            f->AddLabel(L::Left, 151, tr("TEXT_OPTIONS_TIMER"), QString(), SLOT(slotTimer()), this);
        }
        break;
    case cSendung::Planned:
    case cSendung::RecordingNow:
        // Asks the row's status, not the shown one: when the row is being recorded, listening is
        // the main action for its episodes too and the settings move to the left.
        if (m_rowSendung->status == cSendung::RecordingNow) {
            f->AddLabel(
                L::Head, 259, tr("TEXT_OPTIONS_LISTEN"), QString(), SLOT(slotWiedergeben()), this);
            f->AddLabel(L::Left, 157, tr("TEXT_OPTIONS_SETTINGS_DET"), QString(),
                SLOT(slotAufnahmeEinstellungen()), this);
        } else {
            f->AddLabel(L::Head, 270, tr("TEXT_OPTIONS_SETTINGS_DET"), QString(),
                SLOT(slotAufnahmeEinstellungen()), this);
        }
        // A row without a known length gets no button for repeating.
        if (m_rowSendung->dauer != 0)
            f->AddLabel(
                L::Left, 262, repeatKey, QString(), SLOT(slotRegelmaessigAufnehmen()), this);
        f->AddLabel(L::Left, 146, tr("TEXT_OPTIONS_CLOUD"),
            tr("TEXT_OPTIONS_TOOL_RECORD_IN_CLOUD_BROADCAST"), SLOT(slotMoveToCloud()), this);
        f->AddLabel(L::Left, 266, tr("TEXT_OPTIONS_REC_STOP_DET"), QString(),
            SLOT(slotAufnahmeAbbrechen()), this);
        // Only for a single planned broadcast with sendung_id 0, not for a group row or one
        // already being recorded.
        if (s->status == cSendung::Planned && s->sendung_id == 0 && !m_groupRow)
            f->AddLabel(L::Left, 157, tr("TEXT_OPTIONS_PROGRAMSETTINGS"), QString(),
                SLOT(slotSendungsEinstellungen()), this);
        break;
    case cSendung::Recorded:
        f->AddLabel(
            L::Head, 259, tr("TEXT_OPTIONS_LISTEN"), QString(), SLOT(slotWiedergeben()), this);
        f->AddLabel(L::Left, 150,
            s->geschuetzt != 0 ? tr("TEXT_OPTIONS_PROTECT_OFF") : tr("TEXT_OPTIONS_PROTECT"),
            QString(), SLOT(slotProtect()), this);
        f->AddLabel(
            L::Left, 153, tr("TEXT_OPTIONS_KATEGORIE"), QString(), SLOT(slotAddCategory()), this);
        f->AddLabel(L::Left, 158, tr("TEXT_OPTIONS_DELETE"), QString(), SLOT(slotDelete()), this);
        f->AddLabel(
            L::Right, 160, tr("TEXT_OPTIONS_OPEN_FOLDER"), QString(), SLOT(slotOpenFolder()), this);
        break;
    case cSendung::CloudFinished:
    case cSendung::CloudCapped:
    case cSendung::CloudCancelled:
        f->AddLabel(
            L::Head, 259, tr("TEXT_OPTIONS_LISTEN"), QString(), SLOT(slotWiedergeben()), this);
        f->AddLabel(L::Left, 158, tr("TEXT_OPTIONS_DELETE"), QString(), SLOT(slotDelete()), this);
        // Three outcomes: a running download shows its progress on a label without an action, a
        // broadcast not yet downloaded gets the download button, and one already downloaded gets
        // neither.
        if (s->isDownloading()) {
            f->AddLabel(L::Left, 299,
                s->getDownloadProgress() + QLatin1Char(' ') + tr("TEXT_OPTIONS_DOWNLOAD_RUNNING"),
                QString(), nullptr, nullptr);
            // One timer per page, restarted by every rebuild while the download runs and the
            // page is shown.
            if (isVisible())
                m_downloadRefresh.start();
        } else if (!s->HasAlreadyBeenDownloaded()) {
            f->AddLabel(
                L::Left, 299, tr("TEXT_OPTIONS_DOWNLOAD"), QString(), SLOT(slotDownload()), this);
        }
        break;
    case cSendung::CloudPlanned:
    case cSendung::CloudRecording:
    case cSendung::CloudPlannedOverlap:
    case cSendung::CloudPlannedCapped:
        f->AddLabel(L::Left, 266, tr("TEXT_OPTIONS_REC_STOP_DET"), QString(),
            SLOT(slotAufnahmeAbbrechen()), this);
        f->AddLabel(L::Left, 262, repeatKey, QString(), SLOT(slotRegelmaessigAufnehmen()), this);
        break;
    // Nothing to listen to or download is offered for these two, only deleting.
    case cSendung::CloudNoStream:
    case cSendung::CloudStorageLimit:
        f->AddLabel(L::Left, 158, tr("TEXT_OPTIONS_DELETE"), QString(), SLOT(slotDelete()), this);
        break;
    default:
        break;
    }
}

// Ends the cycle of refreshes while the page is out of sight. The isVisible check in fillActions
// is the counterpart: without it, a rebuild of the hidden page would start the timer again.
void BroadcastDetailView::hideEvent(QHideEvent *event)
{
    m_downloadRefresh.stop();
    DetailView::hideEvent(event);
}
