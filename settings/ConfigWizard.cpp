/*
 * Leads the user through the first-run steps as an overlay in the main window, and writes the
 * choices only after the last one. init() builds the pages into a stack, and m_page walks through
 * them by slotNext() and slotBack(); the value max_page, one past the last index, stands for the
 * final save. runFinalSave() does the import, the newsletter request, the recordings folder and
 * the recording format in that order, and shares m_done with onSendReady() so that the wizard
 * closes only when both the saving and the request are through. However it is closed, closeEvent()
 * marks the first run as over.
 */
#include "settings/ConfigWizard.h"

#include "core/PlayerHelpers.h"
#include "recording/cRecordingSettings.h"
#include "service/cInternet.h"
#include "settings/FolderRow.h"
#include "settings/PreferenceWidget.h"
#include "settings/SettingsPage.h"
#include "shell/Player.h"
#include "store/Database.h"
#include "widgets/BubblePopup.h"
#include "widgets/Button.h"
#include "widgets/CheckBox.h"
#include "widgets/FocusTrap.h"
#include "widgets/Label.h"
#include "widgets/LineEdit.h"
#include "widgets/PlayerPopup.h"
#include "widgets/ShellLink.h"
#include "widgets/animPicture.h"
#include "widgets/cResourceManager.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace
{

// Turns null by itself when the wizard is destroyed, and is cleared earlier, in closeEvent(), so
// that instance() does not return a wizard that is closed but not yet deleted.
QPointer<ConfigWizard> g_wizard;
const QString kEdition = QStringLiteral("velmora-Player");
constexpr int kPageHeight = 170;
constexpr int kCloseButton = 183;
constexpr int kHelpButton = 180;

// A label of fixed text width that never takes the focus.
Label *fixedLabel(int font, const QString &text, QWidget *parent)
{
    auto *label = new Label(font, text, parent);
    label->setFocusPolicy(Qt::NoFocus);
    label->setFixedWidth(label->getTextWidth() + 2);
    return label;
}

} // namespace

// Number of pages, not the last index. init() sets it to the real count: three with the newsletter
// page, two without.
int ConfigWizard::max_page = 2;

ConfigWizard::ConfigWizard(QWidget *parent)
    // An overlay in the main window's top level (see the class comment).
    : QWidget(parent ? parent->window() : nullptr)
{
    g_wizard = this;
}

ConfigWizard::~ConfigWizard()
{
    // The bubble may have gone by itself, in which case the guarded pointer is null.
    if (m_bubble)
        delete m_bubble.data();
}

ConfigWizard *ConfigWizard::instance()
{
    return g_wizard;
}

void ConfigWizard::init()
{
    // Closing frees the wizard, so a caller must not keep a plain pointer to it beyond close().
    setAttribute(Qt::WA_DeleteOnClose);
    if (!parentWidget()) {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        setAttribute(Qt::WA_TranslucentBackground);
    }
    // Draws for the size the widget has now and is not repeated on a resize, so the size must be
    // set before init(). The centring and the place of the close button below rely on it as well.
    createBackgroundImage();
    if (QWidget *host = parentWidget()) {
        move((host->width() - width()) / 2 + 40, (host->height() - height()) / 2);
        raise();
    }

    const bool edition = ShellLink::instance()->playerName() == kEdition;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 10, 20, 20);
    m_title = fixedLabel(45, tr("TEXT_SETTINGS_FIRST_TITEL"), this);
    m_title->setFixedHeight(m_title->getTextHeight() + 2);
    layout->addWidget(m_title);

    m_stack = new QStackedWidget(this);
    m_stack->setFixedHeight(kPageHeight);
    // Without this page m_newsletterBox is never made, which is why slotNext() and runFinalSave()
    // test it for null. When present it has to come first, as slotNext() looks for it at index 0.
    if (edition)
        m_pages << makeNewsletterWidget();
    m_pages << makeStep2Widget() << makeStep3Widget();
    for (QWidget *page : std::as_const(m_pages)) {
        page->setFixedHeight(kPageHeight);
        m_stack->addWidget(page);
    }
    m_stack->setCurrentIndex(0);
    layout->addWidget(m_stack);
    // Has to be set before renewLabels(), which prints it as the total and limits the step number
    // by it.
    max_page = m_pages.size();

    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(3);
    m_stepLabel = new Label(14, QString(), this);
    m_stepLabel->setFocusPolicy(Qt::NoFocus);
    // One line: the step count must not break up beside the links.
    m_stepLabel->setWordWrap(false);
    bottom->addWidget(m_stepLabel);
    bottom->addStretch();
    m_back = fixedLabel(13, tr("TEXT_SETTINGS_FIRST_BACK"), this);
    m_forward = fixedLabel(13, tr("TEXT_SETTINGS_FIRST_FORWARD"), this);
    // fixedLabel() takes the focus away from its labels; this link needs it back, as it is the way
    // on by keyboard and the fallback of focusNextInWizard().
    m_forward->setFocusPolicy(Qt::StrongFocus);
    for (Label *link : {m_back, m_forward}) {
        link->setHoverEnabled(true);
        link->setHandCursor(true);
    }
    auto *separator = new Label(13, QStringLiteral("|"), this);
    separator->setEnabled(false);
    separator->setFocusPolicy(Qt::NoFocus);
    separator->setAlignment(Qt::AlignCenter);
    bottom->addWidget(m_back);
    bottom->addWidget(separator);
    bottom->addWidget(m_forward);
    layout->addLayout(bottom);
    renewLabels();
    // On the first page there is nothing to go back to; slotBack() and slotNext() keep this state
    // in step with m_page.
    m_back->setChecked(true);

    connect(m_back, &Label::clicked, this, &ConfigWizard::slotBack);
    connect(m_forward, &Label::clicked, this, &ConfigWizard::slotNext);

    m_closeButton = new Button(kCloseButton, this);
    m_closeButton->toggle = false;
    m_closeButton->setToolTip(tr("TEXT_POPUP_CLOSE"));
    // Measured from the right edge with a fifth of the image's width: at a width of 400 and an
    // image 100 wide, x is 400 - 22 - 20 = 358.
    m_closeButton->move(
        width() - 22 - cResourceManager::instance()->GetResourceWidth(kCloseButton) / 5, 16);
    connect(m_closeButton, &Button::clicked, this, &ConfigWizard::close);
}

void ConfigWizard::createBackgroundImage()
{
    cResourceManager *rm = cResourceManager::instance();
    const int W = width();
    const int H = height();
    auto w = [rm](int id) { return rm->GetResourceWidth(id); };
    auto h = [rm](int id) { return rm->GetResourceHeight(id); };
    // Height left between the top and bottom pieces: with H 300 and pieces of 40 and 60 it is 200.
    // The side pieces and the centre are stretched to it.
    const int G = H - h(244) - h(245);
    // At least one pixel each way, since a painter cannot open on an empty pixmap.
    m_background = QPixmap(qMax(1, W), qMax(1, H));
    m_background.fill(Qt::transparent);
    QPainter p(&m_background);
    // Four corners are drawn at their own size (244, 247, 245, 248), the four edges and the centre
    // (252) stretched between them. Some places are worked out from a neighbour's size, such as
    // 248 from the width of 247 and the height of 245, so exchanged images must keep matching
    // sizes.
    rm->ResDrawBitmap(&p, 0, 0, 244);
    rm->ResDrawBitmap(&p, W - w(247), 0, 247);
    rm->ResStretchBitmap(&p, w(244), 0, W - w(247) - w(244), h(244), 250);
    rm->ResStretchBitmap(&p, 0, h(244), w(246), G, 246);
    rm->ResStretchBitmap(&p, W - w(249), h(244), w(249), G, 249);
    rm->ResDrawBitmap(&p, 0, H - h(245), 245);
    rm->ResDrawBitmap(&p, W - w(247), H - h(245), 248);
    rm->ResStretchBitmap(&p, w(245), H - h(245), W - w(245) - w(248), h(251), 251);
    rm->ResStretchBitmap(&p, w(246), h(244), W - w(246) - w(249), G, 252);
}

void ConfigWizard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_background);
}

QWidget *ConfigWizard::makeNewsletterWidget()
{
    auto *page = new QWidget(this);
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(9);
    grid->setHorizontalSpacing(5);
    grid->addItem(new QSpacerItem(1, 11), 0, 0);

    auto *row1 = new QHBoxLayout;
    row1->setSpacing(5);
    auto *title = new Label(47, tr("TEXT_SETTINGS_FIRST_NL_TITEL"), page);
    title->setFixedWidth(320);
    m_newsletterHelp = new Button(kHelpButton, page);
    m_newsletterHelp->toggle = false;
    m_newsletterHelp->setFocusPolicy(Qt::NoFocus);
    m_newsletterHelp->setAccessibleName(tr("TEXT_SETTINGS_FIRST_NL_HELP"));
    // The help opens on hovering; the button itself takes no focus and so is no stop in the tab
    // order.
    connect(m_newsletterHelp, &Button::hoverActionStart, this, &ConfigWizard::onHelpNewsletter);
    row1->addWidget(title);
    row1->addStretch();
    row1->addWidget(m_newsletterHelp);
    grid->addLayout(row1, 1, 0);

    auto *row2 = new QHBoxLayout;
    row2->setSpacing(5);
    m_newsletterBox = new CheckBox(page);
    // Consent is given, never presumed: the box starts empty.
    m_newsletterBox->setChecked(false);
    auto *text = new Label(46, tr("TEXT_SETTINGS_FIRST_NL_TEXT"), page);
    text->setFixedWidth(310);
    // Its first line beside the box, which sits at the top of the row.
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Together with the click below this makes the text act as part of the box: focus given to it
    // goes to the box, and a click on it toggles the box.
    text->setFocusProxy(m_newsletterBox);
    connect(text, &Label::clicked, m_newsletterBox, &CheckBox::toggleChecked);
    m_newsletterBox->setAccessibleName(text->text());
    row2->addWidget(m_newsletterBox, 0, Qt::AlignTop);
    row2->addWidget(text);
    grid->addLayout(row2, 2, 0);

    auto *row3 = new QHBoxLayout;
    row3->setSpacing(10);
    auto *mailLabel = fixedLabel(46, tr("TEXT_SETTINGS_FIRST_NL_MAIL"), page);
    m_mail = new LineEdit(34, QString(), page);
    m_mail->setMinimumSize(200, 22);
    m_mail->setAccessibleName(mailLabel->text());
    mailLabel->setFocusProxy(m_mail);
    row3->addWidget(mailLabel);
    row3->addWidget(m_mail);
    row3->addStretch();
    grid->addLayout(row3, 3, 0);
    grid->addItem(new QSpacerItem(1, 60), 4, 0);
    return page;
}

QWidget *ConfigWizard::makeStep2Widget()
{
    auto *page = new QWidget(this);
    // The import is offered only in this edition and only if the old data folder exists. The
    // result is kept, because runFinalSave() must not act on a box that was never shown.
    m_importShown = ShellLink::instance()->playerName() == kEdition &&
        QFileInfo(OldDataImport::getOldPath()).isDir();
    // The page is placed by hand, so without the import part each row below moves up by its
    // height: the folder field sits at y 94 with it and at 94 - ImportPartHeight without.
    const int s = m_importShown ? 0 : ImportPartHeight;

    auto *importTitle = fixedLabel(47, tr("TEXT_SETTINGS_FIRST_IMPORT_TITEL"), page);
    importTitle->move(0, 11);
    m_importBox = new CheckBox(page);
    m_importBox->move(90, 12);
    auto *importText = new Label(34, tr("TEXT_SETTINGS_FIRST_IMPORT"), page);
    importText->setFixedWidth(225);
    importText->move(110, 11);
    importText->setFocusProxy(m_importBox);
    connect(importText, &Label::clicked, m_importBox, &CheckBox::toggleChecked);
    m_importBox->setAccessibleName(importText->text());
    // The import controls are made in either case and only hidden, so m_importBox is a valid
    // pointer throughout.
    for (QWidget *w : {static_cast<QWidget *>(importTitle), static_cast<QWidget *>(m_importBox),
             static_cast<QWidget *>(importText)})
        w->setVisible(m_importShown);

    m_recordTitle = fixedLabel(47, tr("TEXT_SETTINGS_FIRST_RECORD_TITEL"), page);
    m_recordTitle->move(0, 53 - s);
    m_mp3Box = new CheckBox(page);
    m_mp3Box->setChecked(true);
    m_mp3Box->move(90, 54 - s);
    auto *mp3Text = new Label(34, tr("TEXT_SETTINGS_FIRST_RECORD_MP3"), page);
    mp3Text->setFixedWidth(225);
    mp3Text->move(110, 53 - s);
    mp3Text->setFocusProxy(m_mp3Box);
    connect(mp3Text, &Label::clicked, m_mp3Box, &CheckBox::toggleChecked);
    m_mp3Box->setAccessibleName(mp3Text->text());

    auto *folderLabel = new Label(34, tr("TEXT_CONFIG_SETTINGS_RECORD_FOLDER"), page);
    folderLabel->setFixedWidth(225);
    folderLabel->move(90, 78 - s);
    m_folder = new FolderRow(page, PlayerHelpers::RecordingPath, QStringLiteral("AUFNAHME_ORDNER"),
        tr("TEXT_CONFIG_SETTINGS_FOLDER_NOT_WRITABLE"));
    LineEdit *edit = m_folder->edit();
    edit->setFixedSize(235, 22);
    edit->move(90, 94 - s);
    edit->setAccessibleName(folderLabel->text());
    folderLabel->setFocusProxy(edit);
    m_folder->browseButton()->setAccessibleName(QStringLiteral("Verzeichnis auswählen"));
    m_folder->placeBrowseButton();
    m_folder->errorLine()->setFixedWidth(235);
    m_folder->errorLine()->move(90, 118 - s);
    // Fills the row before the user sees it; nothing is written back until runFinalSave() calls
    // store().
    m_folder->load();
    connect(m_folder->browseButton(), &Button::clicked, this, &ConfigWizard::slotOpenSaveDir);
    return page;
}

QWidget *ConfigWizard::makeStep3Widget()
{
    auto *page = new QWidget(this);
    auto *text =
        new Label(46, ShellLink::withPlayerName(tr("TEXT_SETTINGS_FIRST_MORE_TEXT")), page);
    // The text ends at x 190 and the animation starts at 205, which leaves a gap of 15.
    text->setGeometry(0, 11, 190, 145);
    auto *anim = new animPicture(page);
    anim->init(338, 120);
    anim->move(205, 11);
    return page;
}

void ConfigWizard::onHelpNewsletter()
{
    // Hovering can fire again while the bubble is open; one at a time is enough.
    if (m_bubble || !m_newsletterHelp)
        return;
    m_bubble =
        SettingsPage::openHelpBubble(this, m_newsletterHelp, tr("TEXT_SETTINGS_FIRST_NL_HELP"));
}

void ConfigWizard::slotOpenSaveDir()
{
    // Hands over what stands in the field now, which may be typed and not yet stored.
    m_folder->choose(tr("TEXT_CONFIG_SETTINGS_RECORD_FOLDER"), m_folder->edit()->text());
}

void ConfigWizard::renewLabels()
{
    // m_page counts from 0, the display from 1: page 0 of three reads as 1 and 3. The limit keeps
    // the number at the total even for m_page == max_page.
    m_stepLabel->setText(
        tr("TEXT_SETTINGS_FIRST_STEP")
            .arg(QString::number(qMin(m_page, max_page - 1) + 1), QString::number(max_page)));
    m_title->setAccessibleName(m_title->text() + m_stepLabel->text());
    // The back link leaves the tab order on the first page, where it has no effect.
    m_back->setFocusPolicy(m_page > 0 ? Qt::StrongFocus : Qt::NoFocus);
    m_forward->setFocusPolicy(m_page < max_page ? Qt::StrongFocus : Qt::NoFocus);
}

void ConfigWizard::slotBack()
{
    // During the final save the page index must stay put; going back would offer choices that are
    // already being written.
    if (m_saving)
        return;
    if (m_page > 0) {
        --m_page;
        m_stack->setCurrentIndex(m_page);
    }
    m_back->setChecked(m_page == 0);
    // After a step back, or a click on the first page, the page shown is not the last, since there
    // are at least two; so the link reads "forward" again, never "save".
    m_forward->setText(tr("TEXT_SETTINGS_FIRST_FORWARD"));
    m_forward->setFixedWidth(m_forward->getTextWidth() + 2);
    m_forward->setChecked(false);
    renewLabels();
    focusNextInWizard();
}

void ConfigWizard::focusNextInWizard()
{
    // The next control of the wizard's own chain, past the close button: a Return meant for the
    // page just shown must never land on the button and end the first run unsaved.
    // A page of text only (the last) leaves the focus on the forward link, which saves there.
    QWidget *page = m_stack->currentWidget();
    QWidget *from = QApplication::focusWidget();
    // With no focus, or a focus outside the wizard, the search begins at the forward link. The
    // chain is a ring, so reaching the start again means that nothing was found.
    if (!from || !isAncestorOf(from))
        from = m_forward;
    for (QWidget *w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain()) {
        // The chain runs through the whole window, hence the test for the current page. Hidden
        // import controls drop out by visibility, labels without tab focus by the policy.
        if (!page || !page->isAncestorOf(w) || !w->isVisibleTo(this) || !w->isEnabled() ||
            !(w->focusPolicy() & Qt::TabFocus))
            continue;
        w->setFocus(Qt::TabFocusReason);
        return;
    }
    if (m_forward->isVisibleTo(this) && m_forward->isEnabled())
        m_forward->setFocus(Qt::TabFocusReason);
}

void ConfigWizard::slotNext()
{
    // From the start of the final save on, further clicks do nothing: a second click would
    // import twice and ask for a second subscription.
    if (m_saving)
        return;
    QWidget *page = m_stack->currentWidget();
    // The address matters only if the box is ticked. The test is coarse, some text with an "@" in
    // it; a failure marks the field and keeps the user on the page.
    if (m_newsletterBox && page == m_pages.value(0) && m_newsletterBox->isChecked()) {
        const QString mail = m_mail->text();
        if (mail.isEmpty() || !mail.contains(QLatin1Char('@'))) {
            m_mail->isErrorText(true);
            m_mail->setAccessibleName(
                tr("TEXT_SETTINGS_FIRST_NL_MAIL") + QStringLiteral(" Bitte eingeben"));
            m_mail->setFocus();
            return;
        }
        m_mail->isErrorText(false);
    }
    // Leaving the step-2 page: the recordings folder must take files.
    if (page == m_folder->edit()->parentWidget() && !m_folder->offer(m_folder->edit()->text())) {
        // The folder was turned down: the page stays and the field gets the focus for a
        // correction.
        m_folder->edit()->setFocus();
        return;
    }
    // With three pages m_page goes 0, 1, 2 and on the last click 3. For 3 there is no page, so the
    // stack keeps showing the last one while the save runs.
    if (m_page < max_page) {
        ++m_page;
        if (m_page < max_page)
            m_stack->setCurrentIndex(m_page);
        focusNextInWizard();
    }
    if (m_page == max_page) {
        runFinalSave();
        return;
    }
    // m_page has already moved on here: with three pages, reaching index 2 gives 2 + 1 == 3 and
    // the link turns into "save".
    m_forward->setText(m_page + 1 == max_page ? tr("TEXT_SETTINGS_FIRST_SAVE")
                                              : tr("TEXT_SETTINGS_FIRST_FORWARD"));
    m_forward->setFixedWidth(m_forward->getTextWidth() + 2);
    m_back->setChecked(false);
    renewLabels();
}

void ConfigWizard::runFinalSave()
{
    // Not taken back afterwards: from here on the wizard can only close.
    m_saving = true;
    m_forward->setEnabled(false);
    // Assume that nothing is outstanding; only a newsletter request below changes that.
    m_done = true;
    if (m_importShown && m_importBox->isChecked()) {
        m_lastImport = doImport();
        showImportOutcome(m_lastImport);
    }
    if (m_newsletterBox && m_newsletterBox->isChecked()) {
        // Made without a parent, so that closing the wizard does not cut off a message still under
        // way.
        auto *request = new cInternet;
        m_newsletterRequest = request;
        connect(request, &cInternet::RequestComplete, this, &ConfigWizard::onSendReady);
        // Its creator frees a confirmed message; the wizard may be gone by its end.
        connect(
            request, &cInternet::RequestComplete, request, [request] { request->deleteLater(); });
        request->SendNewsletterAbo(m_mail->text());
        m_done = false;
    }
    // No check is needed here: slotNext() does not leave the folder page before offer() has
    // accepted the text.
    m_folder->store();
    if (m_mp3Box->isChecked()) {
        cRecordingSettings defaults;
        // Loads the stored defaults first, so that saving changes the format and keeps the other
        // values. With the box unticked the record stays as it is.
        defaults.Load(0);
        defaults.sendungen_id = 0;
        defaults.aufnahme_format = cRecordingSettings::Mp3;
        defaults.Save();
    }
    // Whichever of the two comes second closes the wizard. Usually the request is still open:
    // m_done is false, gets set here, and onSendReady() closes later. If the answer came in
    // meanwhile, onSendReady() has set it and the closing happens here.
    if (m_done) {
        refreshSettings();
        close();
    } else {
        m_done = true;
    }
}

OldDataImport::Outcome ConfigWizard::doImport()
{
    return OldDataImport::doImport();
}

void ConfigWizard::showImportOutcome(const OldDataImport::Outcome &outcome)
{
    // The main window is preferred, because the wizard may close directly after the import.
    QWidget *over = ShellLink::instance()->mainWindow();
    if (!over)
        over = parentWidget() ? parentWidget() : this;
    // A failure names the file and the reason; a success with, say, 3 skipped entries gives a
    // notice with that number; a full success says nothing.
    if (!outcome.ok) {
        // The file name and the reason are ours, but put in without rescanning all the same.
        QString text = tr("TEXT_SETTINGS_FIRST_IMPORT_FAIL_TEXT");
        text.replace(QStringLiteral("%1"), outcome.file);
        text.replace(QStringLiteral("%2"), outcome.reason);
        new PlayerPopup(tr("TEXT_SETTINGS_FIRST_IMPORT_FAIL_TITEL"), text, PopupFailure, over, 10);
    } else if (outcome.skipped > 0) {
        new PlayerPopup(tr("TEXT_SETTINGS_FIRST_IMPORT_SKIPPED_TITEL"),
            tr("TEXT_SETTINGS_FIRST_IMPORT_SKIPPED_TEXT").arg(outcome.skipped), PopupNotice, over,
            10);
    }
}

void ConfigWizard::refreshSettings()
{
    // The settings page is only refreshed if it exists already; it is not created for this.
    if (PreferenceWidget *settings = PreferenceWidget::existing())
        settings->Refresh();
}

void ConfigWizard::onSendReady()
{
    // One answer may count only once, as a second call would find m_done set and close before the
    // saving is through. A direct call has no sender.
    if (sender())
        sender()->disconnect(this);
    refreshSettings();
    if (m_done)
        close();
    else
        m_done = true;
}

void ConfigWizard::close()
{
    // QWidget::close() is not virtual, so this one is not reached by a call through the base
    // class. Work that must happen on each close belongs in closeEvent().
    QWidget::close();
}

void ConfigWizard::closeEvent(QCloseEvent *event)
{
    // Every way out (the close button, the final save, the window system) ends the first run.
    if (!m_closed) {
        // A widget can receive more than one close event; the entry and the focus timer must come
        // only once. Closing early also ends the first run, with the choices left unsaved.
        m_closed = true;
        Database::instance()->SetDBSettings(
            QStringLiteral("ErsterStart"), QStringLiteral("nein"), true);
        // The player is the timer's context, so the call is dropped if it goes away within the 500
        // ms; the wizard itself may be gone by then.
        if (Player *player = Player::existing())
            QTimer::singleShot(500, player, &Player::MoveFocusToStartPosition);
        g_wizard.clear();
    }
    QWidget::closeEvent(event);
}

void ConfigWizard::onOk()
{
    // Closes without saving; the choices are written by runFinalSave() alone.
    close();
}

bool ConfigWizard::focusNextPrevChild(bool next)
{
    // The first run's steps keep the keys until the wizard ends.
    return FocusTrap::moveInside(this, next);
}
