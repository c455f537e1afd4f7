/*
 * Runs the own-station form as a chain of asynchronous steps: onOk checks the fields, raises
 * m_saving, fades the dialog out and shows a wait popup; a timer then calls startStreamTest, and
 * the test's finished signal leads to StreamTestResult, which saves. m_saving marks that chain as
 * under way: it blocks a second onOk, and once onClose has cleared it, a late timer or result
 * stores nothing. The input stays in the form fields until the result arrives, so they are read
 * again at that point. The fields must exist by the time init writes the station's values into
 * them.
 */
#include "dialogs/NewStation.h"

#include "browse/models/FilterManager.h"
#include "dialogs/DialogLook.h"
#include "dialogs/DialogNotices.h"
#include "dialogs/FormMarks.h"
#include "dialogs/GenreNameBox.h"
#include "dialogs/HelpBubble.h"
#include "dialogs/StreamTest.h"
#include "dialogs/WebAddressRules.h"
#include "playback/cUserDefinedStation.h"
#include "store/Database.h"
#include "widgets/BubblePopup.h"
#include "widgets/Button.h"
#include "widgets/ComboBox.h"
#include "widgets/Label.h"
#include "widgets/LineEdit.h"
#include "widgets/PlayerPopup.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QSpacerItem>
#include <QTimer>
#include <QVariant>

#include <memory>

NewStation::NewStation(int id, QWidget *parent)
    : PopupWidget(parent)
    , m_test(new StreamTest(this))
{
    if (id != 0) {
        // An id of 0 means a new station. Other ids are shifted by OwnStationOffset for the
        // channel lookup, so id 7 is looked up as 7 + OwnStationOffset, while m_rowId takes the
        // station's own id for saving.
        cChannel *channel = Database::instance()->GetChannel(id + cChannel::OwnStationOffset);
        // The cast gives null for a missing channel as well as for one of another type; m_station
        // then stays null and the header and footer show the texts for adding.
        m_station = dynamic_cast<cUserDefinedStation *>(channel);
        if (m_station)
            m_rowId = m_station->id;
    }
    connect(m_test, &StreamTest::finished, this, &NewStation::StreamTestResult);
}

NewStation::~NewStation()
{
    closeWaitPopup();
}

QString NewStation::getHeaderText()
{
    return m_station ? tr("TEXT_POPUP_ADDOWN_TITEL_EDIT") : tr("TEXT_POPUP_ADDOWN_TITEL");
}

QString NewStation::getFootText()
{
    return m_station ? tr("TEXT_POPUP_SAVE") : tr("TEXT_POPUP_ADD");
}

void NewStation::setContentWidget(QWidget *content)
{
    auto *grid = new QGridLayout(content);
    grid->setVerticalSpacing(11);
    grid->setHorizontalSpacing(9);
    grid->setContentsMargins(0, 0, 0, 0);

    // Adds only the label to the grid and returns it for later marking. The caller places the
    // field itself, because the stream field sits inside a layout of its own in row 4.
    auto row = [&](int r, const QString &text, QWidget *field) {
        auto *label = new Label(DialogLook::LabelFont, text, content);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setFocusProxy(field);
        field->setAccessibleName(text);
        field->setMinimumSize(190, 22);
        grid->addWidget(label, r, 0);
        return label;
    };
    m_nameField = new LineEdit(DialogLook::FieldFont, QString(), content);
    m_nameLabel = row(1, tr("TEXT_POPUP_ADDOWN_STATION"), m_nameField);
    grid->addWidget(m_nameField, 1, 1);
    m_homeField = new LineEdit(DialogLook::FieldFont, QString(), content);
    m_homeLabel = row(2, tr("TEXT_POPUP_ADDOWN_HOME"), m_homeField);
    grid->addWidget(m_homeField, 2, 1);
    m_genreBox = new ComboBox(DialogLook::FieldFont, content);
    m_genreBox->setMaxVisibleItems(6);
    m_genreLabel = row(3, tr("TEXT_POPUP_ADDOWN_GENRE"), m_genreBox);
    grid->addWidget(m_genreBox, 3, 1);
    m_streamField = new LineEdit(DialogLook::FieldFont, QString(), content);
    m_streamLabel = row(4, tr("TEXT_POPUP_ADDOWN_STREAM"), m_streamField);
    auto *streamBox = new QHBoxLayout();
    streamBox->setSpacing(5);
    streamBox->addWidget(m_streamField);
    grid->addLayout(streamBox, 4, 1);
    m_helpButton = new Button(DialogLook::HelpButton, content);
    m_helpButton->toggle = false;
    grid->addWidget(m_helpButton, 4, 2);
    grid->addItem(new QSpacerItem(1, 22, QSizePolicy::Fixed, QSizePolicy::Fixed), 5, 0);
    connect(m_helpButton, &Button::hoverActionStart, this, &NewStation::slotShowUrlHelp);

    // The returned names are kept because init needs them to select the edited station's genre in
    // the box.
    m_genreNames =
        GenreNameBox::fill(m_genreBox, Database::GenreList::Stations, tr("TEXT_POPUP_CHOOSE"));
}

void NewStation::init()
{
    PopupWidget::init();
    if (!m_station)
        return;
    m_nameField->setText(m_station->GetSenderName());
    m_streamField->setText(m_station->stream_url);
    m_homeField->setText(m_station->GetHomepage());
    // A genre id of 0 or less stands for no genre, so the box keeps the state that fill gave it.
    if (m_station->genre_id > 0) {
        // A genre not offered (one with sub-genres) leaves the box without a choice.
        GenreNameBox::choose(m_genreBox, m_genreNames,
            Database::instance()->GenreNameById(
                Database::GenreList::Stations, m_station->genre_id));
    }
}

void NewStation::initFocus()
{
    m_nameField->setFocus(Qt::OtherFocusReason);
}

bool NewStation::isTesting() const
{
    return m_test->isRunning();
}

void NewStation::onOk()
{
    if (m_saving)
        return;
    const QString name = m_nameField->text();
    const QString stream = m_streamField->text();
    const QString home = m_homeField->text();
    const bool nameOk = !name.isEmpty();
    const bool streamOk = WebAddressRules::isWebAddress(stream);
    const bool homeOk = WebAddressRules::isAcceptedHomePage(home);
    if (!nameOk || !streamOk || !homeOk) {
        // Every failing row is marked in one pass, from top to bottom, but only the first gets
        // true as its last argument. With an empty name and a bad stream address, the name row
        // gets true and the stream row false.
        bool focused = false;
        auto mark = [&focused](Label *label, LineEdit *field) {
            FormMarks::markRow(label, field, !focused);
            focused = true;
        };
        if (!nameOk)
            mark(m_nameLabel, m_nameField);
        if (!homeOk)
            mark(m_homeLabel, m_homeField);
        if (!streamOk)
            mark(m_streamLabel, m_streamField);
        return;
    }
    m_saving = true;
    FadeOut();
    m_waitPopup = new PlayerPopup(tr("TEXT_POPUP_ADDOWN_WAIT_TITEL"),
        tr("TEXT_POPUP_ADDOWN_WAIT_TEXT"), PopupWait, this, DialogLook::NoticeSeconds);
    m_waitPopup->addAnimSymbol(DialogLook::WaitSymbol);
    // The dialog is the timer's context object, so Qt drops the call if the dialog is destroyed
    // during the delay.
    QTimer::singleShot(TestDelayMs, this, &NewStation::startStreamTest);
}

void NewStation::startStreamTest()
{
    // onClose may have run during the delay and cleared m_saving; no test may start then.
    if (!m_saving)
        return;
    m_test->start(m_streamField->text().trimmed());
}

void NewStation::onClose()
{
    // Esc while the address is tested: the engine goes, nothing is stored.
    m_test->cancel();
    closeWaitPopup();
    // Cleared before the base closes the dialog, so a timer still pending or a result still on its
    // way returns early.
    m_saving = false;
    PopupWidget::onClose();
}

void NewStation::closeWaitPopup()
{
    // The member is emptied before closePopup runs, so a nested call finds nothing left to close.
    // The QPointer is also null if the popup was already deleted, which lets the destructor call
    // this again after onClose.
    if (PlayerPopup *popup = m_waitPopup) {
        m_waitPopup = nullptr;
        popup->closePopup();
    }
}

int NewStation::formatId(const QString &format) const
{
    return Database::instance()->StreamFormatIdByName(format);
}

int NewStation::genreId(const QString &name) const
{
    return Database::instance()->GenreIdByName(Database::GenreList::Stations, name);
}

void NewStation::StreamTestResult(bool result, const QString &format)
{
    // The wait popup goes first, even for a result that is dropped just below because the dialog
    // was closed meanwhile.
    closeWaitPopup();
    if (!m_saving)
        return;
    // Cleared before the failure branches, so onOk accepts another try after a failed test or a
    // failed save. Neither branch ends the dialog, and the fields keep their input.
    m_saving = false;
    if (!result) {
        auto *popup = new PlayerPopup(tr("TEXT_POPUP_ADDOWN_STREAM_FAIL_TITEL"),
            tr("TEXT_POPUP_ADDOWN_STREAM_FAIL_TEXT"), PopupFailure, this,
            DialogLook::NoticeSeconds);
        DialogNotices::addReturnAnswer(popup, tr("TEXT_POPUP_OK"), this);
        return;
    }

    // The edit goes to a copy; the cached station changes only once the copy was saved.
    auto copy = std::make_unique<cUserDefinedStation>();
    // This is 0 for a new station and the edited station's id otherwise.
    copy->id = m_rowId;
    copy->name = m_nameField->text();
    copy->homepage = WebAddressRules::homePageWithScheme(m_homeField->text());
    copy->stream_url = m_streamField->text();
    copy->genre_id = genreId(m_genreBox->currentText());
    copy->format_id = formatId(format);
    if (!copy->Save()) {
        DialogNotices::generalFailureWithReturn(this, this);
        return;
    }
    if (m_station) {
        m_station->name = copy->name;
        m_station->homepage = copy->homepage;
        m_station->stream_url = copy->stream_url;
        m_station->genre_id = copy->genre_id;
        m_station->format_id = copy->format_id;
        // The next play takes the new address; an engine playing the station now keeps the
        // stream it has.
        m_station->renewStreams();
    }
    // The notice gets the parent window instead of this dialog, which is finished at the end of
    // this method.
    new PlayerPopup(tr("TEXT_POPUP_ADDOWN_OK_TITEL"), tr("TEXT_POPUP_ADDOWN_OK_TEXT"), PopupNotice,
        parentWindow(), DialogLook::NoticeSeconds);
    Q_EMIT stationChanged();
    FilterManager::instance()->slotRefreshListModel();
    onFadeOutReady();
}

// Relies on sender(), so it has to be reached through a Button's signal; a plain call outside any
// signal hands HelpBubble a null button.
void NewStation::slotShowUrlHelp()
{
    // Only the help button's hover opens it.
    m_bubble =
        HelpBubble::show(qobject_cast<Button *>(sender()), tr("TEXT_BUBBLE_HELP_STREAMURL"), this);
}
