/*
 * Looks texts up in the caller's context and then in the catalogue's single one, and installs the
 * translators at start. installInterfaceLanguage builds on installCatalogue and adds the German
 * locale and Qt's own texts only once the catalogue is in place.
 */
#include "shell/CatalogueTranslator.h"

#include "core/AppConfig.h"
#include "store/Log.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

const char *const CatalogueTranslator::kCatalogueContext = "velmora";

CatalogueTranslator::CatalogueTranslator(QObject *parent)
    : QTranslator(parent)
{
}

QString CatalogueTranslator::translate(
    const char *context, const char *sourceText, const char *disambiguation, int n) const
{
    // An empty result is how QTranslator reports that it has no entry, and so it triggers the
    // second lookup.
    const QString own = QTranslator::translate(context, sourceText, disambiguation, n);
    if (!own.isEmpty())
        return own;
    return QTranslator::translate(kCatalogueContext, sourceText, disambiguation, n);
}

QString CatalogueTranslator::cataloguePath()
{
    return AppConfig::shippedFilePath(QStringLiteral("i18n/vlplayer_de.qm"));
}

CatalogueTranslator *CatalogueTranslator::installCatalogue(const QString &path, QObject *owner)
{
    auto *translator = new CatalogueTranslator(owner);
    // Installing is tried only after a successful load; either failure deletes the translator, so
    // the owner keeps no unused child.
    if (!translator->load(path) || !QCoreApplication::installTranslator(translator)) {
        Log::instance()->writeToFile(
            QStringLiteral("no text catalogue at %1, texts show as their keys").arg(path));
        delete translator;
        return nullptr;
    }
    return translator;
}

CatalogueTranslator *CatalogueTranslator::installInterfaceLanguage(
    const QString &path, QObject *owner)
{
    CatalogueTranslator *translator = installCatalogue(path, owner);
    if (!translator)
        return nullptr;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Qt's own texts in German as well (the folder chooser, a field's context menu, the web
    // panel's menu), from Qt's translations where the system has them. They go with the
    // catalogue's translator.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const QString &name : {QStringLiteral("qtbase_de"), QStringLiteral("qtwebengine_de")}) {
        // As a child of the catalogue's translator it is deleted with it. The two files are
        // independent: when one is missing, the other is still installed.
        auto *qt = new QTranslator(translator);
        if (!qt->load(name, folder) || !QCoreApplication::installTranslator(qt)) {
            Log::instance()->writeToFile(
                QStringLiteral("no Qt catalogue %1 in %2, Qt's own texts stay English")
                    .arg(name, folder));
            delete qt;
        }
    }
    return translator;
}
