/*
 * Builds nine settings pages once, stacks them and brings one to the front by menu id.
 * showSettings() remembers the id, finds the page through pageFor() and lets it load its stored
 * values before raising it; Refresh() runs the same path with the remembered id. During
 * construction the pages call back into registerFocusWidgets(), which edits the pane's focus list
 * when one was given and the container's own otherwise.
 */
#include "settings/PreferenceWidget.h"

#include "settings/ContactForm.h"
#include "settings/Impressum.h"
#include "settings/SettingsChannel.h"
#include "settings/SettingsCloud.h"
#include "settings/SettingsEquilizer.h"
#include "settings/SettingsGeneral.h"
#include "settings/SettingsInternet.h"
#include "settings/SettingsPodcasts.h"
#include "settings/SettingsRecord.h"
#include "widgets/FocusRing.h"
#include "widgets/ShellLink.h"

#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace
{

// Becomes null by itself when the container is destroyed, so existing() needs no reset in the
// destructor.
QPointer<PreferenceWidget> g_existing;

} // namespace

PreferenceWidget::PreferenceWidget(
    QWidget *parent, QList<QWidget *> *paneFocusList, std::function<void()> createTabOrder)
    : QWidget(parent)
    , m_paneFocusList(paneFocusList)
    , m_createTabOrder(std::move(createTabOrder))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);
    setFocusProxy(m_stack);
    setFocusPolicy(Qt::StrongFocus);
    m_stack->setFocusPolicy(Qt::StrongFocus);
    FocusRing::attach(m_stack);
    resize(173, 279);

    // Each page registers its controls for the keyboard while it is built, in this order.
    m_general = new SettingsGeneral(this);
    m_stack->addWidget(m_general);
    m_channel = new SettingsChannel(this);
    m_stack->addWidget(m_channel);
    m_record = new SettingsRecord(this);
    m_stack->addWidget(m_record);
    m_internet = new SettingsInternet(this);
    m_stack->addWidget(m_internet);
    m_podcasts = new SettingsPodcasts(this);
    m_stack->addWidget(m_podcasts);
    m_cloud = new SettingsCloud(this);
    m_stack->addWidget(m_cloud);
    m_contact = new ContactForm(this);
    m_stack->addWidget(m_contact);
    m_imprint = new Impressum(this);
    m_stack->addWidget(m_imprint);
    m_equaliser = new SettingsEquilizer(this);
    m_stack->addWidget(m_equaliser);

    // Set last: while the pages are being built, existing() does not return this container yet.
    g_existing = this;
}

PreferenceWidget::~PreferenceWidget() = default;

PreferenceWidget *PreferenceWidget::existing()
{
    return g_existing;
}

QWidget *PreferenceWidget::currentPage() const
{
    return m_stack->currentWidget();
}

QWidget *PreferenceWidget::pageFor(int id) const
{
    switch (id) {
    case Equaliser:
        return m_equaliser;
    case SettingsRoot:
    case General:
        return m_general;
    case Stations:
        return m_channel;
    case Recording:
        return m_record;
    case Podcasts:
        return m_podcasts;
    case Internet:
        return m_internet;
    case Cloud:
        return m_cloud;
    case Contact:
    case ContactChild:
        return m_contact;
    case Imprint:
        return m_imprint;
    default:
        return nullptr;
    }
}

void PreferenceWidget::showSettings(int id)
{
    // First, so that Refresh() repeats whatever this call does.
    m_currentId = id;
    // The equaliser is not offered under the standard edition's skin.
    if (id == Equaliser &&
        ShellLink::instance()->GetParam(QStringLiteral("player_oem_typ")) ==
            QLatin1String("oem_norm"))
        return;
    // An id without a page leaves the page in view as it is, although currentPageId() already
    // reports the new id.
    QWidget *page = pageFor(id);
    if (!page)
        return;
    // Loading comes before the switch of pages, so a page appears with its current values. The
    // cases mirror pageFor(): a new page with stored values needs an entry in both, or it would be
    // shown unloaded.
    switch (id) {
    case Equaliser:
        m_equaliser->loadSettings();
        break;
    case SettingsRoot:
    case General:
        m_general->loadSettings();
        break;
    case Stations:
        m_channel->loadSettings();
        break;
    case Recording:
        m_record->loadSettings();
        break;
    case Podcasts:
        m_podcasts->loadSettings();
        break;
    case Internet:
        m_internet->loadSettings();
        break;
    case Cloud:
        m_cloud->loadSettings();
        break;
    default:
        break; // contact and imprint show fixed texts
    }
    m_stack->setCurrentWidget(page);
}

// Before the first showSettings() the id is 0, which has no page, so nothing happens.
void PreferenceWidget::Refresh()
{
    showSettings(m_currentId);
}

void PreferenceWidget::registerFocusWidgets(const QList<QWidget *> &widgets)
{
    QList<QWidget *> &list = m_paneFocusList ? *m_paneFocusList : m_ownFocusList;
    // New controls go in just before the container's entry, and `at` moves on to keep their order:
    // [A, container, B] with x and y becomes [A, x, y, container, B]. A later page therefore lands
    // after the earlier ones.
    int at = list.indexOf(this);
    for (QWidget *widget : widgets) {
        if (at < 0)
            list.append(widget);
        else
            list.insert(at++, widget);
    }
    if (m_createTabOrder) {
        m_createTabOrder();
        return;
    }
    // Without a callback the order is chained here, over the whole list and not just the new
    // controls; null entries go first because each neighbouring pair is handed to setTabOrder().
    list.removeAll(nullptr);
    for (int i = 1; i < list.size(); ++i)
        QWidget::setTabOrder(list.at(i - 1), list.at(i));
}

QList<QWidget *> PreferenceWidget::focusWidgets() const
{
    return m_paneFocusList ? *m_paneFocusList : m_ownFocusList;
}
