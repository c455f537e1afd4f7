/*
 * Builds a page of clickable labels and sends a click to the desktop's browser. The constructor
 * ties each label's clicked signal to its own slot, and the slots differ only in the path they
 * give to open(). That path gets the service's base address put in front at the moment of the
 * click, not when the page is built.
 */
#include "settings/ContactForm.h"

#include "playback/ServiceWebAddress.h"
#include "widgets/Label.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QUrl>
#include <QVBoxLayout>

namespace
{

constexpr int kEntryFont = 15;
constexpr int kEntryBackground = 330;
constexpr int kEntryIcon = 331;

} // namespace

ContactForm::ContactForm(QWidget *parent)
    : SettingsPage(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 10, 9, 0);
    layout->setSpacing(0);
    m_title = new Label(11, tr("TEXT_CONFIG_CONTACT_TITEL"), this);
    layout->addWidget(m_title);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 9, 0, 0);
    column->setSpacing(13);
    // The order of the calls below sets both the place in the column and the place in m_entries,
    // and so the focus order too.
    auto addEntry = [this, column](const QString &text, void (ContactForm::*slot)()) {
        auto *entry = new Label(kEntryFont, text, this);
        entry->setHoverEnabled(true);
        entry->setBGImage(kEntryBackground);
        entry->setAnim(kEntryIcon, 0, 5, 5, 200);
        entry->setHandCursor(true);
        connect(entry, &Label::clicked, this, slot);
        column->addWidget(entry);
        m_entries << entry;
    };
    addEntry(tr("TEXT_CONFIG_CONTACT_GENERAL"), &ContactForm::slotGeneralQuestions);
    addEntry(tr("TEXT_CONFIG_CONTACT_STATIONSUGG"), &ContactForm::slotVoteChannel);
    addEntry(tr("TEXT_CONFIG_CONTACT_PODSUGG"), &ContactForm::slotVotePodcasts);
    addEntry(tr("TEXT_CONFIG_CONTACT_BUGS"), &ContactForm::slotSendBug);
    addEntry(tr("TEXT_CONFIG_CONTACT_STATIONS"), &ContactForm::slotContactForRadioStations);
    // The entries' frames are nearly as wide as the pane: they start at the title's edge, so
    // that their right ends stay inside it.
    layout->addLayout(column);
    // Takes up the spare height, so that the entries stay together under the title instead of
    // spreading over a tall pane.
    layout->addSpacerItem(new QSpacerItem(20, 54, QSizePolicy::Minimum, QSizePolicy::Expanding));

    QList<QWidget *> focus {m_title};
    for (Label *entry : std::as_const(m_entries))
        focus << entry;
    registerFocusWidgets(focus);
}

QString ContactForm::entryAddress(const QString &path)
{
    // Joined as they stand, with no separator put in: a new path has to bring its own leading
    // slash, as the present ones do.
    return ServiceWebAddress::base() + path;
}

void ContactForm::open(const QString &path)
{
    QDesktopServices::openUrl(QUrl(entryAddress(path)));
}

void ContactForm::slotGeneralQuestions()
{
    open(QStringLiteral("/velmora_player/support/allgemeine_fragen.php"));
}

void ContactForm::slotVoteChannel()
{
    open(QStringLiteral("/velmora_player/support/sender_vorschlagen.php"));
}

void ContactForm::slotVotePodcasts()
{
    // Unlike the other four, this page lies outside the support folder.
    open(QStringLiteral("/radiomagazin/podcasts/podcast_melden/"));
}

void ContactForm::slotSendBug()
{
    open(QStringLiteral("/velmora_player/support/bugreport.php"));
}

void ContactForm::slotContactForRadioStations()
{
    open(QStringLiteral("/velmora_player/support/radiosender.php"));
}
