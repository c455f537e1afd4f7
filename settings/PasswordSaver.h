#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class Label;
class LineEdit;

// Writes one password field to the settings store, which keeps passwords in the desktop's
// credential store only. The credential service may take its time to answer (an unlock prompt),
// and the page goes on meanwhile, so a password is written only when it differs from the one
// last handed to the store, once editing ends or 800 ms after the last keystroke, and never
// because the page was loaded; a value on its way is not written again. When the store cannot
// keep it, or could not read the stored one, the line under the field says so. A stored password
// whose read answers after the page was filled fills the field then, unless the user typed.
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
    // Writes the field now when it differs from what was stored; false when the store refused it
    // at once. A later answer comes with written().
    bool flush();
    // A write waits for the quiet time.
    bool isPending() const { return m_timer.isActive(); }

Q_SIGNALS:
    // The store's answer to a write of this field's password.
    void written(bool ok);

private:
    void onStored(const QString &key, bool ok);
    void onRead(const QString &key);

    LineEdit *m_field;
    Label *m_errorLine;
    QString m_key;
    QString m_stored;
    QTimer m_timer;
};
