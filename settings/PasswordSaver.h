#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class Label;
class LineEdit;

// Writes one password field to the settings store, which keeps passwords in the desktop's
// credential store only. Every write there may wait on the credential service (it runs a local
// event loop), so a password is written only when it differs from the one last stored, once
// editing ends or 800 ms after the last keystroke, and never because the page was loaded. When
// the store cannot keep it, the line under the field says so (it holds for this run only).
// Nothing here logs the password.
//
// Thread: GUI thread only.
class PasswordSaver : public QObject
{
    Q_OBJECT

public:
    static constexpr int QuietMs = 800;

    PasswordSaver(LineEdit *field, Label *errorLine, const QString &key, QObject *parent);

    // Fills the field from the store without signals; that value counts as stored.
    void load();
    // Empties the field and removes the stored password (when one was stored).
    void clear();
    // Writes the field now when it differs from what was stored; true when nothing failed.
    bool flush();
    // A write waits for the quiet time.
    bool isPending() const { return m_timer.isActive(); }

Q_SIGNALS:
    void written(bool ok);

private:
    LineEdit *m_field;
    Label *m_errorLine;
    QString m_key;
    QString m_stored;
    QTimer m_timer;
};
