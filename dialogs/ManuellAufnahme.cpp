/*
 * Lets the user plan a recording by station, date and times, or change an existing one. init()
 * builds the form and setSendungId() may then load an item into it. onOk() turns the entries into
 * a start and an end, marks them if they do not work, and otherwise writes them to a new or
 * existing item and hands that to RecordingPlanner. A recording already in progress goes to
 * editRunning() instead. m_dropped marks a dialog whose station or item is missing: it is on its
 * way out and accepts nothing more.
 */
#include "dialogs/ManuellAufnahme.h"

#include "core/PlayerHelpers.h"
#include "dialogs/DialogLook.h"
#include "dialogs/RecordingPlanner.h"
#include "playback/cChannel.h"
#include "recording/RecordingControl.h"
#include "recording/cSendung.h"
#include "service/ServiceClock.h"
#include "store/Database.h"
#include "store/Log.h"
#include "widgets/ComboBox.h"
#include "widgets/Label.h"
#include "widgets/LineEdit.h"
#include "widgets/PlayerPopup.h"
#include "widgets/ShellLink.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLocale>
#include <QRegularExpressionValidator>
#include <QTimer>

#include <memory>

namespace
{

// The list begins with the current year: opened in 2030, it offers 2030 to 2033.
constexpr int kYears = 4;
// The validator matches the whole text against the pattern, so "7", "07" and "23" are accepted
// while "24" cannot be typed.
const QString kHourPattern = QStringLiteral("[0-9]|[01][0-9]|2[0-3]");
const QString kMinutePattern = QStringLiteral("[0-5][0-9]|[0-9]");

void log(const QString &text)
{
    Log::instance()->writeToFile(text);
}

// The focus-lost rule: a single digit gets its leading zero.
void padField(LineEdit *field)
{
    if (field->text().size() == 1)
        field->setText(QLatin1Char('0') + field->text());
}

Label *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new Label(DialogLook::Caption, text, parent);
    label->setFocusPolicy(Qt::NoFocus);
    return label;
}

} // namespace

ManuellAufnahme::ManuellAufnahme(int stationId, QWidget *parent)
    : PopupWidget(parent)
    , m_stationId(stationId)
{
}

ManuellAufnahme::~ManuellAufnahme() = default;

// The station is checked after the frame is built, because the caller goes on to use the dialog
// and its fields in either case.
void ManuellAufnahme::init()
{
    PopupWidget::init();
    if (!Database::instance()->GetChannel(m_stationId))
        dropDialog(QStringLiteral("manual timer: no station %1; closed").arg(m_stationId));
}

// Closes the dialog from any point, even while its creator is still setting it up. Each reason is
// logged, but only the first call arms the timer. The timer has this dialog as its context, so
// nothing runs if the dialog is gone by then.
void ManuellAufnahme::dropDialog(const QString &reason)
{
    log(reason);
    if (m_dropped)
        return;
    m_dropped = true;
    // The creator shows the dialog right after this; it goes once control is back.
    QTimer::singleShot(0, this, [this] { onFadeOutReady(); });
}

// Has to cope with a missing station, since the base builds the frame before init() checks for
// one; the title's placeholder is then filled with nothing.
QString ManuellAufnahme::getHeaderText()
{
    cChannel *channel = Database::instance()->GetChannel(m_stationId);
    return DialogLook::filled(
        tr("TEXT_POPUP_TIMER_MANUELL_TITEL"), channel ? channel->GetSenderName() : QString());
}

QString ManuellAufnahme::getFootText()
{
    return tr("TEXT_POPUP_TIMERBTN");
}

LineEdit *ManuellAufnahme::makeTimeField(const QString &pattern, QWidget *parent)
{
    auto *field = new LineEdit(FieldFont, QString(), parent);
    field->setMinimumSize(22, 22);
    field->setMaximumSize(28, 22);
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), field));
    // textEdited reports typing only, not setText(). Loading an item or padding a digit therefore
    // does not move the focus.
    connect(field, &QLineEdit::textEdited, this, &ManuellAufnahme::lineedit_text_changed);
    connect(field, &LineEdit::focusOut, this, &ManuellAufnahme::lineedit_text_focus_lost);
    return field;
}

void ManuellAufnahme::setContentWidget(QWidget *content)
{
    auto *grid = new QGridLayout(content);
    grid->setVerticalSpacing(11);
    grid->setHorizontalSpacing(9);
    grid->setContentsMargins(0, 0, 0, 0);
    const Qt::Alignment captionAlign = Qt::AlignRight | Qt::AlignVCenter;

    grid->addItem(new QSpacerItem(1, 11, QSizePolicy::Minimum, QSizePolicy::Fixed), 0, 0);

    auto *nameCaption =
        new Label(DialogLook::Caption, tr("TEXT_POPUP_TIMER_MANUELL_SENDUNG"), content);
    m_name = new LineEdit(FieldFont, QString(), content);
    m_name->setMinimumSize(200, 22);
    DialogLook::captionFor(nameCaption, m_name);
    grid->addWidget(nameCaption, 1, 0, captionAlign);
    grid->addWidget(m_name, 1, 1);

    auto *genreCaption = new Label(DialogLook::Caption, tr("TEXT_POPUP_ADDOWN_GENRE"), content);
    m_genre = new ComboBox(FieldFont, content);
    m_genre->setMinimumSize(200, 22);
    m_genre->addItem(tr("TEXT_POPUP_CHOOSE"));
    QStringList genres;
    // If the read fails, the box keeps just its prompt and the dialog remains usable without a
    // genre.
    if (Database::instance()->GenreNamesWithoutSubGenres(
            Database::GenreList::Broadcasts, &genres, nullptr))
        m_genre->addItems(genres);
    m_genre->setCurrentIndex(0);
    DialogLook::captionFor(genreCaption, m_genre);
    grid->addWidget(genreCaption, 2, 0, captionAlign);
    grid->addWidget(m_genre, 2, 1);

    grid->addItem(new QSpacerItem(1, 10, QSizePolicy::Minimum, QSizePolicy::Fixed), 3, 0);

    // Taken from the service clock, the same one onOk() compares the end with.
    const QDate today = ServiceClock::now().date();
    auto *dateCaption =
        new Label(DialogLook::Caption, tr("TEXT_POPUP_TIMER_MANUELL_DATE"), content);
    auto *dateRow = new QHBoxLayout();
    dateRow->setSpacing(5);
    dateRow->setContentsMargins(0, 0, 0, 0);
    m_day = new ComboBox(FieldFont, content);
    // The list has 31 days in every month; a date such as 31 February is caught later, when
    // typedDate() returns an invalid date.
    for (int day = 1; day <= 31; ++day)
        m_day->addItem(QStringLiteral("%1.").arg(day, 2, 10, QLatin1Char('0')));
    m_day->setCurrentIndex(today.day() - 1);
    m_month = new ComboBox(FieldFont, content);
    const QLocale locale;
    for (int month = 1; month <= 12; ++month)
        m_month->addItem(locale.monthName(month, QLocale::LongFormat));
    m_month->setCurrentIndex(today.month() - 1);
    m_year = new ComboBox(FieldFont, content);
    for (int i = 0; i < kYears; ++i)
        m_year->addItem(QString::number(today.year() + i));
    m_year->setCurrentIndex(0);
    for (ComboBox *box : {m_day, m_month, m_year}) {
        box->setMinimumSize(30, 22);
        dateRow->addWidget(box);
    }
    DialogLook::captionFor(dateCaption, m_day);
    grid->addWidget(dateCaption, 4, 0, captionAlign);
    grid->addLayout(dateRow, 4, 1);

    m_timeCaption = new Label(DialogLook::Caption, tr("TEXT_POPUP_TIMER_MANUELL_TIME"), content);
    m_timeCaption->setFocusPolicy(Qt::NoFocus);
    // Sets the normal look through DialogLook, so that the font id is noted on the label and can
    // be read back before any error is marked.
    DialogLook::setSkinFont(m_timeCaption, DialogLook::Caption);
    auto *timeRow = new QHBoxLayout();
    timeRow->setSpacing(2);
    timeRow->setContentsMargins(0, 0, 0, 0);
    m_fromCaption =
        new Label(DialogLook::Caption, tr("TEXT_POPUP_TIMER_MANUELL_TIME_FROM"), content);
    DialogLook::setSkinFont(m_fromCaption, DialogLook::Caption);
    m_fromHour = makeTimeField(kHourPattern, content);
    m_fromMinute = makeTimeField(kMinutePattern, content);
    m_tillCaption =
        new Label(DialogLook::Caption, tr("TEXT_POPUP_TIMER_MANUELL_TIME_TILL"), content);
    DialogLook::setSkinFont(m_tillCaption, DialogLook::Caption);
    m_tillHour = makeTimeField(kHourPattern, content);
    m_tillMinute = makeTimeField(kMinutePattern, content);
    timeRow->addWidget(m_fromCaption);
    timeRow->addWidget(plainLabel(QString(), content));
    timeRow->addWidget(m_fromHour);
    timeRow->addWidget(plainLabel(QStringLiteral(":"), content));
    timeRow->addWidget(m_fromMinute);
    timeRow->addWidget(plainLabel(QString(), content));
    timeRow->addWidget(m_tillCaption);
    timeRow->addWidget(plainLabel(QString(), content));
    timeRow->addWidget(m_tillHour);
    timeRow->addWidget(plainLabel(QStringLiteral(":"), content));
    timeRow->addWidget(m_tillMinute);
    DialogLook::captionFor(m_fromCaption, m_fromHour);
    DialogLook::captionFor(m_tillCaption, m_tillHour);
    // Has to come after captionFor(), which names the field by "from" alone; this replaces it with
    // the row's caption and "from" together.
    m_fromHour->setAccessibleName(m_timeCaption->text() + m_fromCaption->text());
    grid->addWidget(m_timeCaption, 5, 0, captionAlign);
    grid->addLayout(timeRow, 5, 1);

    grid->addItem(new QSpacerItem(1, 11, QSizePolicy::Minimum, QSizePolicy::Fixed), 6, 0);
}

// Loads an existing item into the form, so it needs the fields that init() has built. An item or
// station that cannot be found closes the dialog.
void ManuellAufnahme::setSendungId(int itemId)
{
    cSendung *item = Database::instance()->GetSendung(itemId, false);
    if (!item) {
        dropDialog(QStringLiteral("manual timer: no recording %1 to edit; closed").arg(itemId));
        return;
    }
    m_item = item;
    // Remembers that an item was being edited. onOk() needs this to tell an item that has since
    // gone from a new recording, as m_item is null in both cases.
    m_editing = true;
    // The item's own station replaces the one given to the constructor.
    m_stationId = item->channel_id;
    if (!Database::instance()->GetChannel(m_stationId)) {
        dropDialog(QStringLiteral("manual timer: recording %1 names no station %2; closed")
                       .arg(itemId)
                       .arg(m_stationId));
        return;
    }
    m_name->setText(item->sendung_name);
    const QDateTime start = PlayerHelpers::getQDateTime(item->datum);
    m_day->setCurrentIndex(start.date().day() - 1);
    m_month->setCurrentIndex(start.date().month() - 1);
    // The position is the distance from the current year: in 2030 an item of 2031 gives 1, and one
    // of 2029 gives -1.
    const int yearIndex = start.date().year() - ServiceClock::now().date().year();
    // A year outside the list selects none; accepting then fails with the marks.
    m_year->setCurrentIndex(yearIndex >= 0 && yearIndex < m_year->count() ? yearIndex : -1);
    m_fromHour->setText(start.toString(QStringLiteral("hh")));
    m_fromMinute->setText(start.toString(QStringLiteral("mm")));
    // The stored length is one second longer than the typed span: 20:15 to 21:00 is kept as 2701
    // seconds. That makes the end 21:00:01, which still shows as 21:00, so saving unchanged times
    // gives the same length again.
    const QDateTime end = start.addSecs(item->dauer);
    m_tillHour->setText(end.toString(QStringLiteral("hh")));
    m_tillMinute->setText(end.toString(QStringLiteral("mm")));
}

// Changes a recording while it is being written. A different station or start is refused with a
// notice and the dialog stays open; name, genre and end are applied and the dialog closes.
void ManuellAufnahme::editRunning(
    const QDateTime &start, const QDateTime &end, const QString &name, int genre)
{
    QWidget *popupParent = parentWindow() ? parentWindow() : ShellLink::instance()->popupParent();
    const QDateTime begun = PlayerHelpers::getQDateTime(m_item->datum);
    // The form knows no seconds. A recording begun at 20:15:37 shows as 20:15, so its start is cut
    // to the minute before the comparison; otherwise it would look moved.
    const QDateTime begunMinute(begun.date(), QTime(begun.time().hour(), begun.time().minute()));
    if (m_stationId != m_item->channel_id || start != begunMinute) {
        // Its station and beginning are what is being written: stopping it to move them
        // would lose the recording.
        new PlayerPopup(tr("TEXT_POPUP_TIMER_RUNNING_TITEL"), tr("TEXT_POPUP_TIMER_RUNNING_TEXT"),
            PopupNotice, popupParent, NoticeSeconds);
        return;
    }
    // The recording writes on; its name, genre and end change, and the clock stops it at the
    // new end (an instant recording gets a planned stop that way).
    if (!name.isEmpty())
        m_item->sendung_name = name;
    m_item->SetGenreId(genre);
    // Counted from the real beginning, not the typed one: from 20:15:37 to 21:00:00 is 2663
    // seconds, stored as 2664.
    m_item->dauer = int(begun.secsTo(end)) + 1;
    m_item->Save(true);
    m_item->RefreshSettings();
    // The posted call captures the id alone, so it does not depend on the item or this dialog
    // still existing when it runs.
    const int id = m_item->id;
    RecordingControl::post([id](RecordingControl *clock) {
        clock->removeRecording(id);
        clock->addRecordingStop(id);
    });
    log(QStringLiteral("manual timer: running recording %1 now ends %2")
            .arg(id)
            .arg(PlayerHelpers::getStringTime(end)));
    onClose();
}

// Two digits complete a field, and the focus moves to the next one. A single digit waits, since a
// second may follow. sender() names the field only when this runs as a slot.
void ManuellAufnahme::lineedit_text_changed()
{
    auto *field = qobject_cast<LineEdit *>(sender());
    if (field && field->text().size() == 2)
        focusNextPrevChild(true);
}

void ManuellAufnahme::lineedit_text_focus_lost()
{
    if (auto *field = qobject_cast<LineEdit *>(sender()))
        padField(field);
}

// Turns a typed date and time into a moment, or an invalid value if it does not exist. If clocks
// jump from 02:00 to 03:00, a typed 02:30 comes back as another time and is refused. The code
// after that picks the first of two occurrences when clocks go back.
QDateTime ManuellAufnahme::localDateTime(const QDate &date, const QTime &time)
{
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    QDateTime built(date, time);
    // A skipped time is moved by the clock change: it must give back what was typed.
    if (!built.isValid() || built.date() != date || built.time() != time)
        return QDateTime();
    // A repeated time: the earlier occurrence has the larger offset, the one of the day before.
    const QDateTime dayBefore(date.addDays(-1), time);
    if (dayBefore.isValid()) {
        // When clocks go back from 03:00 to 02:00, 02:30 exists with offsets of 7200 and 3600
        // seconds. If the later one was built, the day before still has 7200, so delta is 3600.
        const int delta = dayBefore.offsetFromUtc() - built.offsetFromUtc();
        if (delta > 0) {
            const QDateTime earlier = built.addSecs(-delta);
            // Separates a repeated time from an ordinary one. Going back 3600 seconds from the
            // later 02:30 gives 02:30 again and is taken; from 12:00 on the same day it gives
            // 11:00, so 12:00 stands.
            if (earlier.date() == date && earlier.time() == time)
                built = earlier;
        }
    }
    return built;
}

// Without a selected year ok stays false and the date is invalid, which onOk() reports as a wrong
// start and end.
QDate ManuellAufnahme::typedDate() const
{
    bool ok = false;
    const int year = m_year->currentIndex() >= 0 ? m_year->currentText().toInt(&ok) : 0;
    if (!ok)
        return QDate();
    // From the indexes: a month's name is read back by no parser in every language.
    return QDate(year, m_month->currentIndex() + 1, m_day->currentIndex() + 1);
}

// An empty field gives an invalid time rather than midnight, so a time left out is not taken for
// 00:00.
QTime ManuellAufnahme::typedTime(const LineEdit *hour, const LineEdit *minute)
{
    if (hour->text().isEmpty() || minute->text().isEmpty())
        return QTime();
    bool hourOk = false;
    bool minuteOk = false;
    const int h = hour->text().toInt(&hourOk);
    const int m = minute->text().toInt(&minuteOk);
    if (!hourOk || !minuteOk)
        return QTime();
    return QTime(h, m);
}

int ManuellAufnahme::genreId() const
{
    return Database::instance()->GenreIdByName(
        Database::GenreList::Broadcasts, m_genre->currentText());
}

// Clears the marks of the last attempt before setting new ones. The caption of the row turns to
// the error look on each call, so a failure with both times valid, such as an end in the past,
// still shows.
void ManuellAufnahme::markInput(bool startValid, bool endValid)
{
    DialogLook::setSkinFont(m_timeCaption, ErrorFont);
    DialogLook::setSkinFont(m_fromCaption, DialogLook::Caption);
    DialogLook::setSkinFont(m_tillCaption, DialogLook::Caption);
    for (LineEdit *field : {m_fromHour, m_fromMinute, m_tillHour, m_tillMinute})
        field->isErrorText(false);
    if (!startValid) {
        DialogLook::setSkinFont(m_fromCaption, ErrorFont);
        // onOk() has padded single digits by now, so a field shorter than two characters is an
        // empty one. Complete fields stay plain even if the date or a clock change made the start
        // invalid.
        for (LineEdit *field : {m_fromHour, m_fromMinute})
            field->isErrorText(field->text().size() < 2);
    }
    if (!endValid) {
        DialogLook::setSkinFont(m_tillCaption, ErrorFont);
        for (LineEdit *field : {m_tillHour, m_tillMinute})
            field->isErrorText(field->text().size() < 2);
    }
}

// Checks everything before it changes anything: up to the input test a failure leaves item and
// database as they were. After that the order is to store the item first and plan it second,
// because the planner works on a stored item.
void ManuellAufnahme::onOk()
{
    if (m_dropped)
        return;
    Database *db = Database::instance();
    // The item or the station can disappear while the dialog is open, so both are looked at again
    // here.
    if (m_editing && !m_item) {
        dropDialog(QStringLiteral("manual timer: the edited recording went; closed"));
        return;
    }
    cChannel *channel = db->GetChannel(m_stationId);
    if (!channel) {
        dropDialog(QStringLiteral("manual timer: station %1 went; closed").arg(m_stationId));
        return;
    }
    // The field that still has the focus has not been padded by the focus-lost slot yet.
    for (LineEdit *field : {m_fromHour, m_fromMinute, m_tillHour, m_tillMinute})
        padField(field);
    const QDate date = typedDate();
    const QTime from = typedTime(m_fromHour, m_fromMinute);
    const QTime till = typedTime(m_tillHour, m_tillMinute);
    const QDateTime start = localDateTime(date, from);
    // An end not after the start lies on the next day (23:30 to 00:30 is one hour).
    const bool nextDay = from.isValid() && till.isValid() && !(till > from);
    // Equal times also count as the next day: 20:00 to 20:00 records 24 hours. An invalid date
    // stays invalid when a day is added.
    const QDateTime end = localDateTime(nextDay ? date.addDays(1) : date, till);

    // The end is compared with the clock, not the start, so a programme that has already begun can
    // still be planned for its remaining time.
    if (!start.isValid() || !end.isValid() || !(end > ServiceClock::now())) {
        markInput(start.isValid(), end.isValid());
        return;
    }
    const QString name = m_name->text();
    const int genre = genreId();
    const QString datum = PlayerHelpers::getStringTime(start);
    // Shared by the new and the edited item, so both get the same values. An empty name is
    // replaced by the station's name and the start time.
    auto fill = [&](cSendung *target) {
        target->channel_id = m_stationId;
        target->datum = datum;
        target->sendung_name = name.isEmpty()
            ? channel->GetSenderName() + QStringLiteral(", ") + PlayerHelpers::prepareTime(datum)
            : name;
        target->dauer = int(start.secsTo(end)) + 1;
        target->SetGenreId(genre);
    };

    // Has to be tested before the block below, which takes the item off the clock and moves its
    // start; a recording in progress must not go through that.
    if (m_item && m_item->status == cSendung::RecordingNow) {
        editRunning(start, end, name, genre);
        return;
    }
    if (m_item) {
        // Taken off the clock, changed and stored at once; a planned item is armed again, so
        // row, cache and clock agree whatever the planning below ends in.
        m_item->AbortTimer(false);
        fill(m_item);
        m_item->Save(true);
        // Only a planned item goes back on the clock here; one with another status is left to the
        // planner.
        if (m_item->status == cSendung::Planned)
            m_item->StartTimer();
    } else {
        auto fresh = std::make_unique<cSendung>();
        fill(fresh.get());
        // Stored as a plain guide entry first; it is the planner's outcome that decides whether a
        // recording comes of it.
        fresh->status = cSendung::GuideEntry;
        fresh->Save(true);
        // The id is copied before the object is destroyed. The item is then fetched from the
        // database, so the planner gets the database's object and not one owned by this method. An
        // id of 0 or less counts as not stored.
        const int newId = fresh->id;
        fresh.reset();
        m_item = newId > 0 ? db->GetSendung(newId, false) : nullptr;
        if (!m_item) {
            log(QStringLiteral("manual timer: stored recording %1 not read back").arg(newId));
            // Both times were valid, so only the row's caption is marked, and the dialog stays
            // open.
            markInput(true, true);
            return;
        }
    }

    QWidget *popupParent = parentWindow() ? parentWindow() : ShellLink::instance()->popupParent();
    const RecordingPlanner::Outcome outcome =
        RecordingPlanner::plan(m_item, RecordingPlanner::Form::Connected, popupParent);
    // The confirmation appears for a local recording only. The dialog closes after any outcome, as
    // the item is stored by now.
    if (outcome == RecordingPlanner::Outcome::Local)
        new PlayerPopup(tr("TEXT_POPUP_TIMER_OK_TITEL"), tr("TEXT_POPUP_TIMER_OK_TEXT"),
            PopupNotice, popupParent, NoticeSeconds);
    onClose();
}
