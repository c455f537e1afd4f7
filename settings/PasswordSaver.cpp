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
}

void PasswordSaver::load()
{
    m_timer.stop();
    m_stored = Database::instance()->GetDBSettings(m_key, true);
    const QSignalBlocker block(m_field);
    m_field->setText(m_stored);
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
    const bool ok = Database::instance()->SetDBSettings(m_key, value, true);
    // The value holds for this run either way; a failure is not retried at every keystroke.
    m_stored = value;
    m_errorLine->setVisible(!ok);
    Q_EMIT written(ok);
    return ok;
}
