/*
 * Gives the settings pages their shared helpers: labelled controls, help bubbles, and choosing and
 * testing folders. A guarded pointer to the page's bubble decides whether another may open. When
 * the hover ends, the page clears that pointer, while the bubble is closed through a connection of
 * its own. The folder chooser is one variable shared by all pages.
 */
#include "settings/SettingsPage.h"

#include "settings/PreferenceWidget.h"
#include "widgets/BubblePopup.h"
#include "widgets/Button.h"
#include "widgets/CheckBox.h"
#include "widgets/Label.h"
#include "widgets/RadioButton.h"
#include "widgets/ShellLink.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryFile>

namespace
{

SettingsPage::FolderChooser g_chooser;

// Skin resource of the help buttons, and the bubble's kind and width.
constexpr int kHelpButton = 180;
constexpr int kBubbleKind = 1;
constexpr int kBubbleWidth = 240;
constexpr int kTextFont = 10;
constexpr int kErrorFont = 35;

} // namespace

// The cast gives null for a parent that is not a PreferenceWidget, and registerFocusWidgets() then
// does nothing.
SettingsPage::SettingsPage(QWidget *parent)
    : QWidget(parent)
    , m_container(qobject_cast<PreferenceWidget *>(parent))
{
}

SettingsPage::~SettingsPage()
{
    // Covers a page destroyed while its help is still open; the pointer is null if the bubble has
    // already been destroyed.
    if (m_bubble)
        delete m_bubble.data();
}

QString SettingsPage::chooseFolder(QWidget *parent, const QString &caption, const QString &start)
{
    if (g_chooser)
        return g_chooser(parent, caption, start);
    return QFileDialog::getExistingDirectory(parent, caption, start, QFileDialog::ShowDirsOnly);
}

void SettingsPage::setFolderChooser(FolderChooser chooser)
{
    g_chooser = std::move(chooser);
}

bool SettingsPage::isWritableFolder(const QString &path)
{
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        return false;
    const QString folder = QDir::cleanPath(QDir::fromNativeSeparators(trimmed));
    // A missing folder is created with its parents and stays after the check. A path that names a
    // plain file fails here.
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return false;
    // Qt replaces the X's to get an unused name, and removes the file when `probe` goes out of
    // scope.
    QTemporaryFile probe(folder + QStringLiteral("/.velmora-probe-XXXXXX"));
    return probe.open();
}

BubblePopup *SettingsPage::bubble() const
{
    return m_bubble.data();
}

BubblePopup *SettingsPage::openHelpBubble(
    QWidget *parent, const Button *button, const QString &text)
{
    auto *bubble = new BubblePopup(kBubbleKind, text, parent, kBubbleWidth);
    const QPoint bottomRight = button->mapToGlobal(QPoint(60, 5));
    // Turns the wanted bottom-right pixel into a top-left corner. For a button at (300, 200) that
    // pixel is (360, 205), so a bubble of 240 by 80 starts at (121, 126).
    bubble->placeGlobal(bottomRight - QPoint(bubble->width() - 1, bubble->height() - 1));
    connect(button, &Button::hoverActionEnd, bubble, &BubblePopup::slotClosePopup);
    return bubble;
}

void SettingsPage::showBubblePopupHelp(const Button *button, const QString &text)
{
    if (m_bubble || !button)
        return;
    m_bubble = openHelpBubble(this, button, text);
    // The button outlives its bubbles, so without UniqueConnection each new bubble would add one
    // more connection.
    connect(button, &Button::hoverActionEnd, this, &SettingsPage::closeBubblePopupHelp,
        Qt::UniqueConnection);
}

void SettingsPage::closeBubblePopupHelp()
{
    // Only forgets the bubble, so that the next hover can open one; the connection made in
    // openHelpBubble() does the closing.
    m_bubble.clear();
}

void SettingsPage::registerFocusWidgets(const QList<QWidget *> &widgets)
{
    if (m_container)
        m_container->registerFocusWidgets(widgets);
}

Label *SettingsPage::makeControlLabel(CheckBox *box, const QString &text)
{
    auto *label = new Label(kTextFont, text, this);
    connect(label, &Label::clicked, box, &CheckBox::toggleChecked);
    label->setFocusProxy(box);
    box->setAccessibleName(text);
    return label;
}

Label *SettingsPage::makeControlLabel(RadioButton *button, const QString &text)
{
    auto *label = new Label(kTextFont, text, this);
    connect(label, &Label::clicked, button, &RadioButton::toggleChecked);
    label->setFocusProxy(button);
    // Unlike the check box version, this keeps a name the button already has and adds the text to
    // it.
    button->setAccessibleName(button->accessibleName() + text);
    return label;
}

Button *SettingsPage::makeHelpButton(const QString &rowText)
{
    auto *button = new Button(kHelpButton, this);
    button->toggle = false;
    button->setFocusPolicy(Qt::NoFocus);
    button->setAccessibleName(rowText + tr("TEXT_HILFE"));
    return button;
}

Label *SettingsPage::makeErrorLine(const QString &text)
{
    auto *line = new Label(kErrorFont, text, this);
    line->setFocusPolicy(Qt::NoFocus);
    line->hide();
    return line;
}

QString SettingsPage::withPlayerName(const QString &text)
{
    return ShellLink::withPlayerName(text);
}
