#include "settings/FolderRow.h"

#include "core/PlayerHelpers.h"
#include "settings/SettingsPage.h"
#include "store/Database.h"
#include "widgets/Button.h"
#include "widgets/Label.h"
#include "widgets/LineEdit.h"

#include <QDir>
#include <QSignalBlocker>

namespace
{

constexpr int kFieldFont = 34;
constexpr int kFieldHeight = 22;
constexpr int kBrowseButton = 301;
constexpr int kErrorFont = 35;

// The one form a folder is checked and stored in: blanks around it dropped, a leading "~" read
// as the home folder, cleaned (a closing separator kept). Empty when the text names no absolute
// folder: a relative one would land wherever the program happens to run from.
QString normalisedFolder(const QString &text)
{
    QString folder = QDir::fromNativeSeparators(text.trimmed());
    if (folder == QLatin1String("~"))
        folder = QDir::homePath();
    else if (folder.startsWith(QLatin1String("~/")))
        folder = QDir::homePath() + folder.mid(1);
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        return QString();
    // The closing separator stays: it is the form the folder helper hands out and stores.
    const QString cleaned = QDir::cleanPath(folder);
    return folder.endsWith(QLatin1Char('/')) && !cleaned.endsWith(QLatin1Char('/'))
        ? cleaned + QLatin1Char('/')
        : cleaned;
}

} // namespace

FolderRow::FolderRow(QWidget *page, int kind, const QString &key, const QString &errorText)
    : QObject(page)
    , m_kind(kind)
    , m_key(key)
{
    m_edit = new LineEdit(kFieldFont, QString(), page);
    m_edit->setIsFolderLineEdit(true);
    m_edit->setFixedHeight(kFieldHeight);
    m_browse = new Button(kBrowseButton, m_edit);
    m_browse->toggle = false;
    m_browse->setAccessibleName(QStringLiteral("Aufnahmeordner wählen"));
    m_error = new Label(kErrorFont, errorText, page);
    m_error->setFocusPolicy(Qt::NoFocus);
    m_error->hide();
    connect(m_edit, &LineEdit::resized, this, &FolderRow::placeBrowseButton);
    connect(m_edit, &LineEdit::editingFinished, this, &FolderRow::onEditingFinished);
}

void FolderRow::load()
{
    const QString path = PlayerHelpers::getPath(m_kind);
    {
        const QSignalBlocker block(m_edit);
        m_edit->setText(path);
        m_edit->setCursorPosition(0);
    }
    m_accepted = path;
    showError(false);
}

bool FolderRow::store() const
{
    return Database::instance()->SetDBSettings(m_key, m_accepted, false);
}

bool FolderRow::offer(const QString &text)
{
    const QString path = normalisedFolder(text);
    if (path.isEmpty() || !SettingsPage::isWritableFolder(path)) {
        showError(true);
        return false;
    }
    {
        const QSignalBlocker block(m_edit);
        if (m_edit->text() != path)
            m_edit->setText(path);
        m_edit->setCursorPosition(0);
    }
    m_accepted = path;
    showError(false);
    Q_EMIT folderAccepted(path);
    return true;
}

void FolderRow::choose(const QString &caption, const QString &start)
{
    const QString chosen = SettingsPage::chooseFolder(m_edit->window(), caption, start);
    m_browse->setState(ButtonState());
    if (!chosen.isEmpty())
        offer(chosen);
}

void FolderRow::placeBrowseButton()
{
    m_browse->move(m_edit->width() - m_browse->width() - 2, 2);
}

void FolderRow::onEditingFinished()
{
    const QString typed = m_edit->text();
    if (typed == m_accepted) {
        showError(false);
        return;
    }
    offer(typed);
}

void FolderRow::showError(bool error)
{
    // Either look replaces the field's style; the room for the browse button is kept.
    m_edit->isErrorText(error);
    m_edit->setStyleSheet(
        m_edit->styleSheet() + QStringLiteral("QLineEdit{ padding-right: 23px }"));
    m_error->setVisible(error);
}
