// What the skin's font registrations hold in memory: the 60 registrations a skin load would make
// if every font description registered its file anew, against the skin plug-in's one
// registration per file. Prints both figures.

#include "skin_interface/SkinLibrary.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QTextStream>
#include <unistd.h>

namespace
{

// The resident size of the process now, in KiB.
qint64 residentKb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * (sysconf(_SC_PAGESIZE) / 1024);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    SkinLibrary skin;
    const QString problem = skin.load(QStringLiteral(VELMORA_SKIN_PLUGIN_FILE));
    if (!problem.isEmpty()) {
        out << problem << '\n';
        return 1;
    }

    // Each file registered as often as the font table names it.
    const qint64 before = residentKb();
    QList<int> ids;
    const struct {
        const char *file;
        int count;
    } uses[] = {{":/verdana", 39}, {":/rotsan", 20}, {":/rotsanxb", 1}};
    for (const auto &use : uses) {
        for (int i = 0; i < use.count; ++i)
            ids << QFontDatabase::addApplicationFont(QLatin1String(use.file));
    }
    const qint64 perCall = residentKb() - before;
    for (int id : ids)
        QFontDatabase::removeApplicationFont(id);

    const qint64 beforeSkin = residentKb();
    for (unsigned int id = 0; id < 60; ++id)
        skin.hooks().getFontDescription(id);
    const qint64 perFile = residentKb() - beforeSkin;

    out << "60 registrations, one per font description: " << perCall << " KiB\n";
    out << "60 font descriptions, one registration per file: " << perFile << " KiB\n";
    return 0;
}
