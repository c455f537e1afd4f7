#include "LinkPolicy.h"

#include "shell/ExternCommand.h"
#include "widgets/PageView.h"

#include <QRegularExpression>

namespace
{

const QString kCommandScheme = QStringLiteral("vlradio");

} // namespace

void LinkPolicy::setHomeAddress(const QUrl &address)
{
    m_homeHost = PageView::isWebAddress(address) ? address.host().toLower() : QString();
}

void LinkPolicy::setServiceHost(const QString &host)
{
    m_serviceHost = host.trimmed().toLower();
}

bool LinkPolicy::isAllowedPage(const QUrl &page) const
{
    if (!PageView::isWebAddress(page))
        return false;
    const QString host = page.host().toLower();
    return !host.isEmpty() && (host == m_homeHost || host == m_serviceHost);
}

QString LinkPolicy::commandText(const QUrl &link)
{
    QString text = QString::fromLatin1(link.toEncoded());
    text.replace(QStringLiteral("%257C"), QStringLiteral("|"));
    text.replace(QStringLiteral("%257c"), QStringLiteral("|"));
    return text;
}

bool LinkPolicy::isRefusedCommand(const QString &command)
{
    // What counts is what the handler will make of the text: its own parse decodes the
    // separators and finds its command word inside a field ("vlradio:%7Cquit", "|xquitx|").
    const ::ExternCommand parsed =
        ::ExternCommand::parse(command, ::ExternCommand::Source::WebPage);
    if (parsed.kind() == ::ExternCommand::Kind::Quit ||
        parsed.kind() == ::ExternCommand::Kind::SystemToSleep)
        return true;
    // Besides, no field that names them at all: a field may also carry the scheme or slashes in
    // front ("vlradio:quit", "vlradio://quit").
    static const QRegularExpression separators(QStringLiteral("[|:/?&=]"));
    const QStringList fields = command.split(separators, Qt::SkipEmptyParts);
    for (const QString &field : fields) {
        const QString f = field.trimmed();
        if (f.compare(QLatin1String("quit"), Qt::CaseInsensitive) == 0 ||
            f.compare(QLatin1String("SystemToSleep"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

LinkPolicy::Decision LinkPolicy::externCommand(const QUrl &target, const QUrl &page) const
{
    Decision d;
    if (!isAllowedPage(page))
        return d;
    const QString command = commandText(target);
    if (isRefusedCommand(command))
        return d;
    d.outcome = ExternCommand;
    d.command = command;
    return d;
}

LinkPolicy::Decision LinkPolicy::decide(
    const QUrl &target, const QUrl &page, bool userClick, bool mainFrame) const
{
    Decision d;
    // A frame's own address is not known here, only the main page's: commands come from the
    // main page only.
    if (target.scheme() == kCommandScheme)
        return userClick && mainFrame ? externCommand(target, page) : d;
    if (!PageView::isWebAddress(target))
        return d;
    // Frames inside a page (players, adverts) load what they load; they never leave the view.
    if (!mainFrame || isAllowedPage(target)) {
        d.outcome = Load;
        return d;
    }
    if (userClick) {
        d.outcome = OpenExternally;
        d.url = target;
    }
    return d;
}

LinkPolicy::Decision LinkPolicy::decideNewWindow(
    const QUrl &target, const QUrl &page, bool userInitiated) const
{
    Decision d;
    if (!userInitiated)
        return d;
    if (target.scheme() == kCommandScheme)
        return externCommand(target, page);
    if (PageView::isWebAddress(target)) {
        d.outcome = OpenExternally;
        d.url = target;
    }
    return d;
}
