/*
 * Intercepts the platform's file-open events and passes their address to the player; other events
 * go on to QApplication.
 */
#include "shell/myapplication.h"

#include "shell/Player.h"

#include <QFileOpenEvent>

myapplication::myapplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

QString myapplication::plainSeparators(QString text)
{
    text.replace(QStringLiteral("%257C"), QStringLiteral("|"));
    text.replace(QStringLiteral("%257c"), QStringLiteral("|"));
    return text;
}

bool myapplication::event(QEvent *e)
{
    if (e->type() == QEvent::FileOpen) {
        const auto *open = static_cast<QFileOpenEvent *>(e);
        // FullyEncoded keeps percent signs encoded, so the text still holds "%257C" when
        // plainSeparators looks for it.
        Player::instance()->OnExternCall(plainSeparators(open->url().toString(QUrl::FullyEncoded)));
        return true;
    }
    return QApplication::event(e);
}
