// velmora_skinart: draws the orvik skin's sheet, small pictures and rectangle switch from the
// layout file. Run by hand after changing the layout or a drawing; its output is committed.
//     velmora_skinart skin_plugin/art/layout.txt skin_plugin/generated

#include "SheetLayout.h"
#include "SkinArt.h"

#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    // Painting on images needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        err << "usage: velmora_skinart <layout file> <output folder>\n";
        return 2;
    }
    QList<SheetEntry> entries;
    QString problem = SheetLayout::read(args[1], &entries);
    if (problem.isEmpty())
        problem = SkinArt(entries).writeAll(args[2]);
    if (!problem.isEmpty()) {
        err << problem << '\n';
        return 1;
    }
    return 0;
}
