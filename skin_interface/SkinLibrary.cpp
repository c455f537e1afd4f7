/*
 * Loading runs in a fixed order: the previous library goes, the new one is opened, the nine names
 * are resolved, and only then is the version asked for and checked. Failures after opening leave
 * through refuse(), which unloads before it builds the message, so hooks and version do not
 * outlast the library they came from.
 */
#include "skin_interface/SkinLibrary.h"

#include <QRegularExpression>
#include <QStringList>

namespace
{

template<typename Function>
void resolveHook(QLibrary &library, Function &hook, int index, QStringList &missing)
{
    // A name that does not resolve leaves its hook null and joins the list, so one message can
    // name everything that is absent.
    hook = reinterpret_cast<Function>(library.resolve(SkinHookNames[index]));
    if (!hook)
        missing << QLatin1String(SkinHookNames[index]);
}

} // namespace

SkinLibrary::~SkinLibrary()
{
    unload();
}

QString SkinLibrary::load(const QString &path)
{
    unload();
    m_library.setFileName(path);
    if (!m_library.load())
        return QStringLiteral("The skin plug-in %1 cannot be loaded: %2")
            .arg(path, m_library.errorString());

    QStringList missing;
    // The fields in SkinHookNames' order.
    resolveHook(m_library, m_hooks.getResourceRect, 0, missing);
    resolveHook(m_library, m_hooks.SetupElements, 1, missing);
    resolveHook(m_library, m_hooks.getResourceImage, 2, missing);
    resolveHook(m_library, m_hooks.getAnimFrameCount, 3, missing);
    resolveHook(m_library, m_hooks.getFontDescription, 4, missing);
    resolveHook(m_library, m_hooks.getVersionInfo, 5, missing);
    resolveHook(m_library, m_hooks.onSkinButton, 6, missing);
    resolveHook(m_library, m_hooks.getSkinDependNavi, 7, missing);
    resolveHook(m_library, m_hooks.hasSkinDependProgrammRequest, 8, missing);
    if (!m_hooks.isComplete())
        return refuse(
            QStringLiteral("it lacks the entry points %1").arg(missing.join(QStringLiteral(", "))));

    // The one call made before the version is known: its record has been the same since the
    // first revision of the interface.
    m_version = m_hooks.getVersionInfo();
    const QString problem = versionProblem(m_version.version);
    if (!problem.isEmpty())
        return refuse(problem);
    return QString();
}

void SkinLibrary::unload()
{
    // Cleared while the library is still mapped: afterwards the pointers would lead into unmapped
    // code, and texts made with QStringLiteral can point at data inside the plug-in.
    m_hooks = SKIN_HOOKS();
    m_version = skin_version();
    if (m_library.isLoaded())
        m_library.unload();
}

QString SkinLibrary::versionProblem(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^([0-9]+)\\.[0-9]+\\.[0-9]+$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return QStringLiteral("its version \"%1\" is not three decimal numbers joined by \".\"")
            .arg(text);
    bool ok = false;
    // The pattern admits any number of digits, so ok catches a first number too large for int.
    // With SkinInterfaceMajor at 3, "3.03.7" passes and "2.9.1" is refused.
    const int major = match.captured(1).toInt(&ok, 10);
    if (!ok || major != SkinInterfaceMajor)
        return QStringLiteral("its version \"%1\" was built for skin interface %2, this program "
                              "uses interface %3")
            .arg(text, match.captured(1), QString::number(SkinInterfaceMajor));
    return QString();
}

QString SkinLibrary::refuse(const QString &cause)
{
    const QString file = m_library.fileName();
    unload();
    return QStringLiteral("The skin plug-in %1 is refused: %2").arg(file, cause);
}
