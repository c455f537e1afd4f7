/*
 * Lays out the recording page as a stack of two steps and keeps its controls in line with one
 * settings row, the quota and the folder. loadSettings copies the stored values into the controls
 * with their signals blocked, then calls onFormatChanged, which adapts the quality box and ends in
 * save. User changes take the same way: format and quality through onFormatChanged, the other
 * controls straight to save. m_settings is shared by loading and saving and carries along what has
 * no control here.
 */
#include "settings/SettingsRecord.h"

#include "core/PlayerHelpers.h"
#include "dialogs/RecordingFormatOptions.h"
#include "settings/FolderRow.h"
#include "store/Database.h"
#include "widgets/Button.h"
#include "widgets/ComboBox.h"
#include "widgets/Label.h"
#include "widgets/LineEdit.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <memory>

namespace
{

const QString kQuota = QStringLiteral("MaxFileSystemSpace");
const QString kFolder = QStringLiteral("AUFNAHME_ORDNER");
constexpr int kComboFont = 34;
constexpr int kComboHeight = 22;

ComboBox *makeCombo(QWidget *parent, bool expanding)
{
    auto *combo = new ComboBox(kComboFont, parent);
    combo->setMinimumHeight(kComboHeight);
    if (expanding)
        combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return combo;
}

} // namespace

SettingsRecord::SettingsRecord(QWidget *parent)
    : SettingsPage(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 5, 6, 4);
    m_steps = new QStackedWidget(this);
    layout->addWidget(m_steps);

    // Step 1: extensions, split, format and quality.
    auto *step1 = new QWidget(m_steps);
    auto *l1 = new QVBoxLayout(step1);
    l1->setContentsMargins(0, 0, 0, 0);
    m_overtimeTitle = new Label(11, tr("TEXT_CONFIG_SETTINGS_RECORD_OVERTIME"), step1);
    l1->addWidget(m_overtimeTitle);
    m_startLabel = new Label(10, tr("TEXT_POPUP_TIMER_SETTINGS_OVERTIME_START"), step1);
    m_endLabel = new Label(10, tr("TEXT_POPUP_TIMER_SETTINGS_OVERTIME_STOP"), step1);
    // Both labels get the width of the wider text, so their boxes start at the same place: texts
    // of 70 and 90 pixels make two labels of 90.
    const int labelWidth = std::max(m_startLabel->getTextWidth(), m_endLabel->getTextWidth());
    m_start = makeCombo(step1, true);
    m_end = makeCombo(step1, true);
    for (Label *label : {m_startLabel, m_endLabel}) {
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setFixedWidth(labelWidth);
    }
    // Every box of the step stands in one column of one width, right of the start and end
    // labels: boxes of mixed widths and indents read as belonging to different things.
    const auto boxRow = [l1, labelWidth](QWidget *lead) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(5, 0, 0, 0);
        row->setSpacing(6);
        if (lead)
            row->addWidget(lead);
        else
            row->addSpacing(labelWidth + row->spacing()); // no spacing follows a spacer
        l1->addLayout(row);
        return row;
    };
    for (auto [label, combo] : {std::pair {m_startLabel, m_start}, std::pair {m_endLabel, m_end}})
        boxRow(label)->addWidget(combo);
    l1->addSpacerItem(new QSpacerItem(20, 10));
    m_splitTitle = new Label(11, tr("TEXT_CONFIG_SETTINGS_RECORD_CUT"), step1);
    l1->addWidget(m_splitTitle);
    m_split = makeCombo(step1, true);
    boxRow(nullptr)->addWidget(m_split);
    l1->addSpacerItem(new QSpacerItem(20, 10));
    m_formatTitle = new Label(11, tr("TEXT_CONFIG_SETTINGS_RECORD_FORMAT"), step1);
    l1->addWidget(m_formatTitle);
    m_format = makeCombo(step1, true);
    m_quality = makeCombo(step1, true);
    m_description = new Label(10, QString(), step1);
    m_description->setStatus(4);
    boxRow(nullptr)->addWidget(m_format);
    boxRow(nullptr)->addWidget(m_quality);
    // The quality's description takes the step's whole width: indented, it needs a second line.
    auto *descriptionRow = new QHBoxLayout;
    descriptionRow->setContentsMargins(5, 0, 0, 0);
    descriptionRow->addWidget(m_description);
    l1->addLayout(descriptionRow);
    l1->addStretch();
    m_steps->addWidget(step1);

    // Step 2: quota and folder.
    auto *step2 = new QWidget(m_steps);
    auto *l2 = new QVBoxLayout(step2);
    l2->setContentsMargins(0, 0, 0, l2->contentsMargins().bottom());
    m_quotaTitle = new Label(11, tr("TEXT_CONFIG_SETTINGS_RECORD_DISKSPACE"), step2);
    m_quotaHelp = makeHelpButton(m_quotaTitle->text());
    // As a child of step 2 the button is hidden and shown by the stack together with the quota it
    // explains.
    m_quotaHelp->setParent(step2);
    auto *quotaRow = new QHBoxLayout;
    quotaRow->addWidget(m_quotaTitle, 1);
    quotaRow->addWidget(m_quotaHelp);
    l2->addLayout(quotaRow);
    m_quota = makeCombo(step2, true);
    l2->addWidget(m_quota);
    l2->addSpacerItem(new QSpacerItem(20, 10));
    m_folderTitle = new Label(11, tr("TEXT_CONFIG_SETTINGS_RECORD_FOLDER"), step2);
    l2->addWidget(m_folderTitle);
    m_folder = new FolderRow(step2, PlayerHelpers::RecordingPath, kFolder,
        tr("TEXT_CONFIG_SETTINGS_FOLDER_NOT_WRITABLE"));
    m_folder->edit()->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    l2->addWidget(m_folder->edit());
    l2->addWidget(m_folder->errorLine());
    l2->addSpacerItem(new QSpacerItem(20, 94, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_steps->addWidget(step2);

    // Footer: step label, back | forward.
    m_stepLabel = new Label(14, QString(), this);
    m_stepLabel->setFocusPolicy(Qt::NoFocus);
    // One line: the step count must not break up beside the links.
    m_stepLabel->setWordWrap(false);
    m_back = new Label(13, tr("TEXT_SETTINGS_FIRST_BACK"), this);
    m_forward = new Label(13, tr("TEXT_SETTINGS_FIRST_FORWARD"), this);
    for (Label *link : {m_back, m_forward}) {
        link->setHoverEnabled(true);
        link->setHandCursor(true);
    }
    auto *separator = new Label(13, QStringLiteral("|"), this);
    separator->setAlignment(Qt::AlignCenter);
    separator->setEnabled(false);
    separator->setFocusPolicy(Qt::NoFocus);
    // The step count above its links: side by side they are wider than the pane.
    auto *footer = new QVBoxLayout;
    footer->setSpacing(1);
    footer->addWidget(m_stepLabel);
    auto *links = new QHBoxLayout;
    links->setSpacing(1);
    links->addStretch();
    links->addWidget(m_back);
    links->addWidget(separator);
    links->addWidget(m_forward);
    footer->addLayout(links);
    layout->addLayout(footer);

    // Items: the same entries as the recording options dialog.
    m_start->addItems(RecordingFormatOptions::startExtensionItems());
    m_end->addItems(RecordingFormatOptions::endExtensionItems());
    m_split->addItems(RecordingFormatOptions::splitItems());
    m_format->addItems(RecordingFormatOptions::formatItems());
    m_quality->addItems(RecordingFormatOptions::qualityItems());
    // The stored quota is the index in this list, not a size: 0 is no limit and index n stands for
    // QuotaGigabytes[n - 1], so 3 means the third size. Reordering the sizes or inserting one in
    // the middle changes the meaning of values already stored.
    m_quota->addItem(tr("TEXT_CONFIG_SETTINGS_RECORD_DISKSPACE_NOLIMIT"));
    for (int gigabytes : RecordingFormatOptions::QuotaGigabytes)
        m_quota->addItem(tr("TEXT_CONFIG_SETTINGS_RECORD_DISKSPACE_GB").arg(gigabytes));

    // Connected once: loads fill the controls with their signals blocked.
    connect(m_format, &ComboBox::currentIndexChanged, this, &SettingsRecord::onFormatChanged);
    connect(m_quality, &ComboBox::currentIndexChanged, this, &SettingsRecord::onFormatChanged);
    for (ComboBox *combo : {m_start, m_end, m_split, m_quota})
        connect(combo, &ComboBox::currentIndexChanged, this, &SettingsRecord::save);
    connect(m_folder, &FolderRow::folderAccepted, this, &SettingsRecord::save);
    connect(m_folder->edit(), &LineEdit::resized, this, &SettingsRecord::onResizeLineEdit);
    connect(m_folder->browseButton(), &Button::clicked, this, &SettingsRecord::slotOpenSaveDir);
    connect(m_quotaHelp, &Button::hoverActionStart, this, &SettingsRecord::slotShowHelpUseHddCache);
    connect(m_back, &Label::clicked, this, &SettingsRecord::slotBack);
    connect(m_forward, &Label::clicked, this, &SettingsRecord::slotNext);

    // Fills m_settings only; the boxes stay at their first entries until loadSettings runs.
    m_settings.Load(0);
    // Called as if the back link had been clicked, to set the first page, the step count and the
    // state of both links in one place.
    slotBack();

    registerFocusWidgets({m_overtimeTitle, m_startLabel, m_start, m_endLabel, m_end, m_splitTitle,
        m_split, m_formatTitle, m_format, m_quality, m_quotaTitle, m_quota, m_folderTitle,
        m_folder->edit(), m_folder->browseButton(), m_back, m_forward});
    m_overtimeTitle->setFocus();
}

int SettingsRecord::currentStep() const
{
    return m_steps->currentIndex() + 1;
}

void SettingsRecord::loadSettings()
{
    // One blocker for each of the seven controls listed below; the size has to grow with that
    // list, since the index is not checked. The blockers live until the method returns, so they
    // also cover the calls at its end. Pointers are used because a QSignalBlocker has no default
    // constructor to fill an array with.
    std::array<std::unique_ptr<QSignalBlocker>, 7> blocks;
    int i = 0;
    for (QObject *control : {static_cast<QObject *>(m_start), static_cast<QObject *>(m_end),
             static_cast<QObject *>(m_split), static_cast<QObject *>(m_format),
             static_cast<QObject *>(m_quality), static_cast<QObject *>(m_quota),
             static_cast<QObject *>(m_folder->edit())})
        blocks[i++] = std::make_unique<QSignalBlocker>(control);

    // Other parts (the first-run wizard) write row 0 too.
    m_settings.Load(0);
    m_start->setCurrentIndex(m_settings.anfang_verlaengern);
    m_end->setCurrentIndex(m_settings.ende_verlaengern);
    m_split->setCurrentIndex(m_settings.schneiden);
    m_format->setCurrentIndex(m_settings.aufnahme_format);
    m_quality->setCurrentIndex(m_settings.format_setting);
    // An empty or non-numeric value becomes 0, the entry for no limit.
    m_quota->setCurrentIndex(Database::instance()->GetDBSettings(kQuota, true).toInt());
    m_folder->load();
    // With the signals blocked nothing else would adjust the quality box and its description to
    // the loaded format. The argument is ignored. As this ends in save, it has to stay after the
    // last control is filled, or stale values would be written back.
    onFormatChanged(0);
}

void SettingsRecord::onFormatChanged(int)
{
    // Only the first format has a choice of quality. For the others the box is hidden but keeps
    // its index, which save goes on storing, so the earlier quality is back when the user returns
    // to the first format.
    if (m_format->currentIndex() == 0) {
        m_quality->setVisible(true);
        m_description->setText(QStringLiteral(" ") +
            RecordingFormatOptions::qualityDescription(m_quality->currentIndex()));
    } else {
        m_quality->setVisible(false);
        m_description->setText(QStringLiteral(" "));
    }
    save();
}

void SettingsRecord::save()
{
    // Only the fields with a control are overwritten; the rest of m_settings goes back as Load
    // read it.
    m_settings.anfang_verlaengern = m_start->currentIndex();
    m_settings.ende_verlaengern = m_end->currentIndex();
    m_settings.schneiden = m_split->currentIndex();
    m_settings.aufnahme_format = m_format->currentIndex();
    m_settings.format_setting = m_quality->currentIndex();
    // Keeps the write on the row of defaults, whatever id m_settings holds after loading.
    m_settings.sendungen_id = 0;
    m_settings.Save();
    Database::instance()->SetDBSettings(kQuota, QString::number(m_quota->currentIndex()), true);
    m_folder->store();
}

void SettingsRecord::onResizeLineEdit()
{
    // The page puts the browse button into no layout, so its position has to be renewed whenever
    // the field changes size.
    m_folder->placeBrowseButton();
}

void SettingsRecord::slotOpenSaveDir()
{
    m_folder->choose(tr("TEXT_CONFIG_SETTINGS_RECORD_FOLDER"), m_folder->edit()->text());
}

void SettingsRecord::slotShowHelpUseHddCache()
{
    // This help text names no player.
    showBubblePopupHelp(m_quotaHelp, tr("TEXT_CONFIG_SETTINGS_RECORD_DISKSPACE_HELP"));
}

void SettingsRecord::slotNext()
{
    // The page is switched before the focus is set, so that the focus goes to a widget on show.
    // Nothing is saved here, as each change has already been stored.
    m_steps->setCurrentIndex(1);
    m_quotaTitle->setFocus();
    m_stepLabel->setText(
        tr("TEXT_SETTINGS_FIRST_STEP").arg(QStringLiteral("2"), QStringLiteral("2")));
    // The checked link marks the step on show: forward on step 2, back on step 1. Clicking the
    // checked link again just repeats the same state.
    m_forward->setChecked(true);
    m_back->setChecked(false);
}

void SettingsRecord::slotBack()
{
    m_steps->setCurrentIndex(0);
    m_overtimeTitle->setFocus();
    m_stepLabel->setText(
        tr("TEXT_SETTINGS_FIRST_STEP").arg(QStringLiteral("1"), QStringLiteral("2")));
    m_back->setChecked(true);
    m_forward->setChecked(false);
}
