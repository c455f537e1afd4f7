/*
 * Edits one settings record in a popup and writes it to one or many broadcasts. The constructor
 * loads the record, setContentWidget() fills the boxes from it, and onOk() reads the boxes back
 * into the same record and saves it once for each id. A combo box's index is itself the stored
 * value, so reordering a list in RecordingFormatOptions would change what saved rows mean. Row
 * numbers carry a sign: a positive one is a broadcast, a negative one the template of a repeat
 * rule, and 0 the defaults.
 */
#include "dialogs/AufnahmeEinstellungen.h"

#include "dialogs/DialogLook.h"
#include "dialogs/RecordingFormatOptions.h"
#include "recording/cSendung.h"
#include "store/Database.h"
#include "store/Log.h"
#include "widgets/Button.h"
#include "widgets/CheckBox.h"
#include "widgets/ComboBox.h"
#include "widgets/Label.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QTimer>

namespace
{

constexpr int kFieldFont = 34;
constexpr int kDescriptionFont = 41;
constexpr int kDisabledLook = 4;

// The stored value goes in as the index. With five entries, a stored 9 matches none and leaves the
// box at index -1, which onOk() recognises and does not save.
ComboBox *combo(const QStringList &items, int index, int width, QWidget *parent)
{
    auto *box = new ComboBox(kFieldFont, parent);
    box->addItems(items);
    box->setCurrentIndex(index);
    box->setMinimumSize(width, 22);
    return box;
}

} // namespace

AufnahmeEinstellungen::AufnahmeEinstellungen(const QList<int> &ids, bool group, QWidget *parent)
    : PopupWidget(parent)
    , m_ids(ids)
    , m_group(group)
{
    // With no ids m_first stays null, so init() closes the dialog; first() must not be called on
    // an empty list.
    if (m_ids.isEmpty())
        return;
    m_first = Database::instance()->GetSendung(m_ids.first(), false);
    if (!m_group) {
        m_settings.Load(m_ids.first());
        return;
    }
    // A group starts from its rule's template: rule 7 loads row -7. Without a rule it starts from
    // the defaults row 0, not from the first episode's own options.
    const int rule = ruleOfFirst();
    m_settings.Load(rule >= 1 ? -rule : 0);
}

AufnahmeEinstellungen::~AufnahmeEinstellungen()
{
    // The guarded pointer is null again once the bubble has been deleted, so a bubble that has
    // already gone is not touched.
    if (m_bubble)
        m_bubble->close();
}

int AufnahmeEinstellungen::ruleOfFirst() const
{
    return Database::instance()->RepeatRuleOf(m_ids.first());
}

void AufnahmeEinstellungen::init()
{
    PopupWidget::init();
    // Null covers both an empty id list and an id the database does not know; the empty list is
    // logged as 0.
    if (m_first)
        return;
    Log::instance()->writeToFile(QStringLiteral("recording options: no broadcast %1; closed")
                                     .arg(m_ids.isEmpty() ? 0 : m_ids.first()));
    // The creator shows the dialog right after this; it goes once control is back.
    QTimer::singleShot(0, this, [this] { onFadeOutReady(); });
}

QString AufnahmeEinstellungen::getHeaderText()
{
    return tr("TEXT_POPUP_TIMER_SETTINGS_TITEL");
}

QString AufnahmeEinstellungen::getFootText()
{
    return tr("TEXT_POPUP_SAVE");
}

void AufnahmeEinstellungen::setContentWidget(QWidget *content)
{
    content->setContentsMargins(32, 0, 15, 0);
    auto *grid = new QGridLayout(content);
    grid->setContentsMargins(0, 0, 0, 0);

    const QString overtimeText = tr("TEXT_POPUP_TIMER_SETTINGS_OVERTIME");
    auto *overtime = new Label(DialogLook::Caption, overtimeText, content);
    overtime->setFocusPolicy(Qt::NoFocus);
    auto *startLabel =
        new Label(DialogLook::Caption, tr("TEXT_POPUP_TIMER_SETTINGS_OVERTIME_START"), content);
    m_start = combo(
        RecordingFormatOptions::startExtensionItems(), m_settings.anfang_verlaengern, 70, content);
    auto *endLabel =
        new Label(DialogLook::Caption, tr("TEXT_POPUP_TIMER_SETTINGS_OVERTIME_STOP"), content);
    m_end = combo(
        RecordingFormatOptions::endExtensionItems(), m_settings.ende_verlaengern, 70, content);
    DialogLook::captionFor(startLabel, m_start);
    DialogLook::captionFor(endLabel, m_end);
    // The caption beside each box names only its own end of the overtime, so the row's caption is
    // put in front for assistive tools.
    m_start->setAccessibleName(overtimeText + startLabel->text());
    m_end->setAccessibleName(overtimeText + endLabel->text());
    auto *overtimeRow = new QHBoxLayout();
    overtimeRow->setContentsMargins(0, 0, 0, 0);
    overtimeRow->addWidget(startLabel);
    overtimeRow->addWidget(m_start);
    overtimeRow->addWidget(endLabel);
    overtimeRow->addWidget(m_end);
    grid->addWidget(overtime, 1, 0);
    grid->addLayout(overtimeRow, 1, 1);
    // Rows 2, 4 and 7 hold no widgets and serve as 6 pixel gaps between the settings.
    grid->setRowMinimumHeight(2, 6);

    auto *splitLabel = new Label(DialogLook::Caption, tr("TEXT_POPUP_TIMER_SETTINGS_CUT"), content);
    m_split = combo(RecordingFormatOptions::splitItems(), m_settings.schneiden, 130, content);
    m_split->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    DialogLook::captionFor(splitLabel, m_split);
    grid->addWidget(splitLabel, 3, 0);
    grid->addWidget(m_split, 3, 1);
    grid->setRowMinimumHeight(4, 6);

    auto *formatLabel =
        new Label(DialogLook::Caption, tr("TEXT_POPUP_TIMER_SETTINGS_FORMAT"), content);
    m_format =
        combo(RecordingFormatOptions::formatItems(), m_settings.aufnahme_format, 60, content);
    m_quality =
        combo(RecordingFormatOptions::qualityItems(), m_settings.format_setting, 170, content);
    DialogLook::captionFor(formatLabel, m_format);
    // This box has no caption of its own and borrows the format's, since both sit in one row under
    // it.
    m_quality->setAccessibleName(formatLabel->text());
    auto *formatRow = new QHBoxLayout();
    formatRow->setContentsMargins(0, 0, 0, 0);
    formatRow->addWidget(m_format);
    formatRow->addWidget(m_quality);
    m_help = new Button(HelpButton, content);
    grid->addWidget(formatLabel, 5, 0);
    grid->addLayout(formatRow, 5, 1);
    grid->addWidget(m_help, 5, 2);
    m_description = new Label(kDescriptionFont, QString(), content);
    m_description->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(m_description, 6, 1);
    grid->setRowMinimumHeight(7, 6);

    m_shutdown = new CheckBox(content);
    // Only a stored 1 ticks the box; another value shows as unticked and is saved as 0.
    m_shutdown->setChecked(m_settings.runterfahren == 1);
    auto *shutdownLabel =
        new Label(DialogLook::Caption, tr("TEXT_POPUP_TIMER_SETTINGS_SHUTDOWN"), content);
    DialogLook::captionFor(shutdownLabel, m_shutdown);
    connect(shutdownLabel, &Label::clicked, m_shutdown, &CheckBox::toggleChecked);
    grid->addWidget(m_shutdown, 8, 0);
    grid->addWidget(shutdownLabel, 8, 1, 1, 2);

    // A running recording keeps how it records; only its end and the shut-down can change.
    if (m_first && m_first->status == cSendung::RecordingNow) {
        for (ComboBox *box : {m_start, m_split, m_format, m_quality})
            box->setEnabled(false);
        for (Label *label : {startLabel, splitLabel, formatLabel})
            label->setStatus(kDisabledLook);
    }

    // The boxes got their values before anything was connected, so this first call sets the
    // quality box's visibility and the description to match the loaded format.
    onFormatChanged(0);
    connect(
        m_format, &QComboBox::currentIndexChanged, this, &AufnahmeEinstellungen::onFormatChanged);
    connect(
        m_quality, &QComboBox::currentIndexChanged, this, &AufnahmeEinstellungen::onFormatChanged);
    connect(m_help, &Button::hoverActionStart, this, &AufnahmeEinstellungen::slotShowFormatSetting);
}

// Serves both the format and the quality box, so it ignores the index passed in and reads the
// boxes themselves. A hidden quality box keeps its index, and onOk() still saves it.
void AufnahmeEinstellungen::onFormatChanged(int)
{
    if (m_format->currentIndex() == cRecordingSettings::Mp3) {
        m_quality->setVisible(true);
        m_description->setText(
            QString(RecordingFormatOptions::DescriptionIndent, QLatin1Char(' ')) +
            RecordingFormatOptions::qualityDescription(m_quality->currentIndex()));
        return;
    }
    m_quality->setVisible(false);
    m_description->setText(QStringLiteral(" "));
}

void AufnahmeEinstellungen::slotShowFormatSetting()
{
    // Each hover makes a new bubble, so the previous one is closed before m_bubble is overwritten
    // and can no longer reach it.
    if (m_bubble)
        m_bubble->close();
    auto *bubble = new BubblePopup(1, tr("TEXT_BUBBLE_HELP_TIMER_FORMAT"), this, BubbleWidth);
    m_bubble = bubble;
    // Above and left of the button: right edge 60 pixels right of its left edge, bottom edge
    // 5 pixels below its top.
    const QPoint anchor = m_help->mapToGlobal(QPoint(60, 5));
    // With the button's corner at (700, 400) the anchor is (760, 405); a bubble of 480 by 100 then
    // starts at (280, 305) and ends at the anchor.
    bubble->placeGlobal(anchor - QPoint(bubble->width(), bubble->height()));
    // The bubble is the receiver, so Qt drops this connection when the bubble is destroyed and
    // repeated hovers leave no stale ones behind.
    connect(m_help, &Button::hoverActionEnd, bubble, &QWidget::close);
}

void AufnahmeEinstellungen::onOk()
{
    // Disabled boxes still hold the loaded values, which are written unchanged.
    // A box that shows no entry (a stored value outside its list) keeps that value too.
    const auto pick = [](const ComboBox *box, int loaded) {
        return box->currentIndex() >= 0 ? box->currentIndex() : loaded;
    };
    m_settings.anfang_verlaengern = pick(m_start, m_settings.anfang_verlaengern);
    m_settings.ende_verlaengern = pick(m_end, m_settings.ende_verlaengern);
    m_settings.schneiden = pick(m_split, m_settings.schneiden);
    m_settings.aufnahme_format = pick(m_format, m_settings.aufnahme_format);
    m_settings.format_setting = pick(m_quality, m_settings.format_setting);
    m_settings.runterfahren = m_shutdown->isChecked() ? 1 : 0;

    Database *db = Database::instance();
    for (int id : std::as_const(m_ids)) {
        // The defaults row is never written from here.
        if (id == 0)
            continue;
        // One record is saved again and again with only the id changed, so every episode of a
        // group gets all the values, including those the user left alone.
        m_settings.sendungen_id = id;
        m_settings.Save();
        // The refresh has to follow Save(), as the row must hold the new values first. An id
        // without a broadcast object still gets its row.
        if (cSendung *item = db->GetSendung(id, false))
            item->RefreshSettings();
    }
    if (m_group && !m_ids.isEmpty()) {
        const int rule = ruleOfFirst();
        // The rule is asked for again here instead of being remembered from the constructor. The
        // test matters because a rule of 0 would turn into row 0 and overwrite the defaults.
        if (rule > 0) {
            m_settings.sendungen_id = -rule;
            m_settings.Save();
        }
    }
    onClose();
}
