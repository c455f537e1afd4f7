#pragma once

#include <QString>
#include <QTranslator>

// The German text catalogue. Qt looks a text up by (context, source) and tries no other context,
// but every class translates in its own context while the catalogue keeps each key once, in the
// one context kCatalogueContext. This translator asks the caller's context first and the
// catalogue's context second, so a key is found whichever class shows it.
//
// Threads: loaded and installed on the GUI thread before the main window exists; after that
// translate() only reads, and any thread may translate through QCoreApplication::translate.
class CatalogueTranslator : public QTranslator
{
    Q_OBJECT

public:
    // The one context the catalogue's entries live in.
    static const char *const kCatalogueContext;

    explicit CatalogueTranslator(QObject *parent = nullptr);

    QString translate(const char *context, const char *sourceText,
        const char *disambiguation = nullptr, int n = -1) const override;

    // "i18n/vlplayer_de.qm" in the installed data folder.
    static QString cataloguePath();

    // Loads the catalogue at `path` and installs it on the application only when the load
    // succeeds. Returns the installed translator (owned by `owner`), or null when the file is
    // missing or unreadable; then no translator is installed and texts show as their keys.
    static CatalogueTranslator *installCatalogue(
        const QString &path = cataloguePath(), QObject *owner = nullptr);

    // What the program does at start: installs the catalogue as above and, when it loaded,
    // makes German the default locale, so that day and month names read by QLocale() match the
    // German texts whatever the system's language (without the catalogue the texts are keys and
    // the system's locale stays). With the catalogue, Qt's own German texts (its dialogs and
    // menus) are installed too, where the system has Qt's translations; they belong to the
    // returned translator and go with it.
    static CatalogueTranslator *installInterfaceLanguage(
        const QString &path = cataloguePath(), QObject *owner = nullptr);
};
