#include "shell/CatalogueTranslator.h"

#include "core/AppConfig.h"
#include "store/Log.h"

#include <QCoreApplication>
#include <QLocale>

const char *const CatalogueTranslator::kCatalogueContext = "velmora";

CatalogueTranslator::CatalogueTranslator(QObject *parent)
    : QTranslator(parent)
{
}

QString CatalogueTranslator::translate(
    const char *context, const char *sourceText, const char *disambiguation, int n) const
{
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
    if (translator)
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    return translator;
}
