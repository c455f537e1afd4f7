#include "settings/PasswordSaver.h"

#include "store/Database.h"
#include "widgets/Label.h"
#include "widgets/LineEdit.h"

#include <QSignalBlocker>

PasswordSaver::PasswordSaver(LineEdit *field, Label *errorLine, const QString &key, QObject *parent)
    : QObject(parent)
    , m_field(field)
    , m_errorLine(errorLine)
    , m_key(key)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(QuietMs);
    connect(&m_timer, &QTimer::timeout, this, &PasswordSaver::flush);
    connect(m_field, &LineEdit::textEdited, this, [this] { m_timer.start(); });
    connect(m_field, &LineEdit::editingFinished, this, &PasswordSaver::flush);
    Database *db = Database::instance();
    connect(db, &Database::passwordStored, this, &PasswordSaver::onStored);
    connect(db, &Database::passwordRead, this, &PasswordSaver::onRead);
}

void PasswordSaver::load()
{
    m_timer.stop();
    Database *db = Database::instance();
    m_stored = db->GetDBSettings(m_key, true);
    const QSignalBlocker block(m_field);
    m_field->setText(m_stored);
    m_errorLine->setVisible(db->passwordUnread(m_key));
}

void PasswordSaver::onRead(const QString &key)
{
    // Typed meanwhile: the user's value is the newer one.
    if (key != m_key || m_field->text() != m_stored || m_timer.isActive())
        return;
    load();
}

void PasswordSaver::onStored(const QString &key, bool ok)
{
    if (key != m_key)
        return;
    m_errorLine->setVisible(!ok);
    Q_EMIT written(ok);
}

void PasswordSaver::clear()
{
    {
        const QSignalBlocker block(m_field);
        m_field->clear();
    }
    flush();
}

bool PasswordSaver::flush()
{
    m_timer.stop();
    const QString value = m_field->text();
    if (value == m_stored)
        return true;
    // The value holds for this run either way, so it counts as stored before the credential
    // store answers: a failure is not retried at every keystroke, and a flush while the write
    // waits (the cloud page's status timer) does not write it twice.
    m_stored = value;
    return Database::instance()->SetDBSettings(m_key, value, true);
}
