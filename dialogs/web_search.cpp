/*
 * Runs one broadcast search from a single dialog and publishes its result to the settings and the
 * filter lists. onOk() copies the input, switches the form to the wait line and starts the
 * request; either OnRequestComplete() or onWaitLimit() then ends it through finish(). m_running
 * marks the time between and blocks a second start as well as closing.
 */
#include "dialogs/web_search.h"

#include "browse/models/FilterManager.h"
#include "dialogs/BrowsePopupParent.h"
#include "dialogs/DialogLook.h"
#include "dialogs/DialogNotices.h"
#include "dialogs/GenreComboPair.h"
#include "service/ServiceClock.h"
#include "service/cInternet.h"
#include "store/Database.h"
#include "store/Log.h"
#include "widgets/ComboBox.h"
#include "widgets/Label.h"
#include "widgets/LineEdit.h"
#include "widgets/PlayerPopup.h"

#include <QGridLayout>

#include <atomic>

namespace
{

std::atomic<int> g_waitLimitMs {web_search::DefaultWaitLimitMs};

} // namespace

web_search *web_search::s_instance = nullptr;

void web_search::setWaitLimit(int ms)
{
    // Zero or a negative value restores the default. A search already running keeps the interval
    // its timer was started with.
    g_waitLimitMs = ms > 0 ? ms : DefaultWaitLimitMs;
}

int web_search::waitLimit()
{
    return g_waitLimitMs.load();
}

web_search *web_search::existing()
{
    return s_instance;
}

web_search *web_search::instance()
{
    if (s_instance)
        return s_instance;
    auto *dialog = new web_search(BrowsePopupParent::widget(nullptr));
    // Registered before init() and show(), so a call to instance() made from within them returns
    // this dialog and does not build a second one.
    s_instance = dialog;
    dialog->init();
    dialog->show();
    if (dialog->m_form->keywordField)
        dialog->m_form->keywordField->setFocus(Qt::OtherFocusReason);
    return dialog;
}

web_search::web_search(QWidget *parent)
    : PopupWidget(parent)
    , m_form(new GenreComboPair(this))
{
    m_waitLimit.setSingleShot(true);
    connect(&m_waitLimit, &QTimer::timeout, this, &web_search::onWaitLimit);
}

web_search::~web_search()
{
    if (s_instance == this)
        s_instance = nullptr;
    // The request is not deleted here, only cut off from the dialog. The guarded pointer is null
    // if it has already gone.
    if (m_request)
        m_request->disconnect(this);
    // The navigation tree does not open the search again for a while after this.
    Database::instance()->lastWebsearchTime = ServiceClock::now().time();
}

QString web_search::getHeaderText()
{
    return tr("Sendungen Suchen");
}

QString web_search::getFootText()
{
    return tr("Suchen");
}

void web_search::setContentWidget(QWidget *content)
{
    m_form->build(content, {tr("Stichwort"), tr("Genre"), tr("auswählen"), tr("alle")});
    connect(m_form->keywordField, &QLineEdit::returnPressed, this, &web_search::onOk);
}

QWidget *web_search::waitLine() const
{
    // The genre label doubles as the wait line; enterWaitState() converts it.
    return m_running ? m_form->genreLabel : nullptr;
}

void web_search::slotGenreComboBoxIndexChanged(int index)
{
    m_form->slotGenreComboBoxIndexChanged(index);
}

void web_search::onOk()
{
    // The return key in the keyword field also leads here, so a repeated confirmation must not
    // start another request.
    if (m_running || !m_form->keywordField)
        return;
    m_keyword = m_form->keyword();
    m_genre = m_form->chosenGenre();
    // The text stays empty without a genre, which makes the search panel show its placeholder.
    m_genreText = m_genre > 0 ? m_form->chosenGenreText() : QString();
    if (m_genre <= 0 && m_keyword.isEmpty()) {
        PopupWidget::onOk();
        return;
    }
    enterWaitState();
    // The flag, the timer and the connection are all in place before the request starts, so even
    // an immediate answer is received and finish() can stop the timer.
    m_running = true;
    m_waitLimit.start(waitLimit());
    m_request = new cInternet();
    connect(m_request, &cInternet::RequestComplete, this, &web_search::OnRequestComplete);
    m_request->SendungenWebsearch(m_keyword, m_genre);
}

void web_search::enterWaitState()
{
    m_form->keywordLabel->hide();
    m_form->genreBox->hide();
    m_form->subGenreBox->hide();
    m_form->keywordField->hide();
    if (actionLabel())
        actionLabel()->hide();
    Label *wait = m_form->genreLabel;
    // Out of the grid, the label keeps the fixed geometry set below, which now counts from the
    // dialog's corner. setParent() hides a widget, hence the later show().
    m_form->grid->removeWidget(wait);
    wait->setParent(this);
    wait->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    wait->setText(QStringLiteral("Suche läuft..."));
    wait->setGeometry(100, 125, 309, 20);
    wait->show();
    wait->setAnim(DialogLook::WaitSymbol, -2, 40, 5, 200);
}

void web_search::onClose()
{
    // Nothing closes the dialog while its search runs.
    if (m_running)
        return;
    PopupWidget::onClose();
}

void web_search::OnRequestComplete(int)
{
    cInternet *request = m_request;
    // Success is read from the request, not from the signal's argument. A request that no longer
    // exists counts as failed.
    const bool ok = request && request->requestOk;
    if (request)
        request->disconnect(this);
    m_request = nullptr;
    finish(ok);
}

void web_search::onWaitLimit()
{
    if (!m_running)
        return;
    Log::instance()->writeToFile(
        QStringLiteral("broadcast search: no answer within %1 ms; given up").arg(waitLimit()),
        false);
    if (cInternet *request = m_request) {
        // The request is forgotten and disconnected before the abort, so a completion signal sent
        // by the abort cannot call finish() a second time.
        m_request = nullptr;
        request->disconnect(this);
        // Aborted, its late answer can no longer replace the results behind the notice.
        request->DownloadAbbrechen();
    }
    finish(false);
}

void web_search::finish(bool ok)
{
    m_waitLimit.stop();
    // Cleared before the dialog is ended below, because onClose() does nothing while it is set.
    m_running = false;
    Database *db = Database::instance();
    if (ok) {
        // All three values are stored before the signal, whose listeners read them back at once. A
        // failed search leaves them untouched.
        db->SetDBSettings(QStringLiteral("WebSearch_stichwort"), m_keyword, false);
        db->SetDBSettings(QStringLiteral("WebSearch_genreId"), QString::number(m_genre), false);
        db->SetDBSettings(QStringLiteral("WebSearch_genre"), m_genreText, false);
        // The panel shows the search it stands over.
        Q_EMIT db->websearchChanged();
    }
    QWidget *parent = BrowsePopupParent::widget(parentWindow());
    PopupWidget::onOk();
    if (ok) {
        FilterManager::instance()->slotDataChanged();
        FilterManager::instance()->slotRefreshListModel();
    } else {
        DialogNotices::generalFailure(parent);
    }
    hide();
}
