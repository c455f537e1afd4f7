// velmora_skinpreview: renders the main view of a skin plug-in from its own layout calls into a
// PNG, without the program: the sheet, the rectangles, the fonts and SetupElements are all the
// plug-in's. For looking at a skin while drawing it (see skin_plugin/README.md).
//     velmora_skinpreview <plug-in file> <output.png>

#include "skin_interface/SkinLibrary.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPainter>
#include <QTextStream>

#include <memory>

namespace
{

// The main view as the layout calls describe it.
class PreviewView : public cSkinLayoutInterface
{
public:
    struct Place {
        int id;
        QPoint at;
    };
    struct Text {
        int id;
        int font;
        QRect rect;
        Qt::Alignment alignment;
    };
    QList<Place> buttons;
    QList<Text> labels;
    QPoint equaliser, timebar, volume;
    QMap<QString, QString> params;

    void SetDimensionMainWindow(int, int, int, int) override { }
    int AddButton(int id, int x, int y, void *, bool) override
    {
        buttons << Place {id, QPoint(x, y)};
        return 0;
    }
    int AddLabel(int id, int font, bool, QRect rect, Qt::Alignment alignment) override
    {
        labels << Text {id, font, rect, alignment};
        return 0;
    }
    void SetParam(const QString &key, const QString &value) override { params.insert(key, value); }
    int SetEquilizer(int x, int y) override
    {
        equaliser = QPoint(x, y);
        return 0;
    }
    int SetTimebar(int x, int y) override
    {
        timebar = QPoint(x, y);
        return 0;
    }
    int SetVolume(int x, int y) override
    {
        volume = QPoint(x, y);
        return 0;
    }
    int AddExtraButton(int, int, int, bool) override { return 0; } // on the browse screen
};

// Sample texts of the main view's labels, by label id.
QString sampleText(int id)
{
    switch (id) {
    case 0:
        return QStringLiteral("Live - Morning Show");
    case 1:
        return QStringLiteral("radio orvik");
    case 2:
        return QStringLiteral("00:12:34");
    case 4:
        return QStringLiteral("128 kbit/s");
    default:
        return QString(); // the total time shares the bitrate's place
    }
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        err << "usage: velmora_skinpreview <plug-in file> <output.png>\n";
        return 2;
    }
    SkinLibrary skin;
    const QString problem = skin.load(args[1]);
    if (!problem.isEmpty()) {
        err << problem << '\n';
        return 1;
    }
    const SKIN_HOOKS &hooks = skin.hooks();
    const std::unique_ptr<QImage> sheet(hooks.getResourceImage());
    if (!sheet || sheet->isNull()) {
        err << "the plug-in's sheet cannot be read\n";
        return 1;
    }
    const auto piece = [&](unsigned int id) { return hooks.getResourceRect(id); };
    PreviewView view;
    hooks.SetupElements(&view);

    // The view's background as the program builds it with the browse screen hidden: resource 40
    // with its top-right corner replaced by resource 38.
    const QRect background = piece(40);
    const QRect edge = piece(38);
    QImage out(background.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    const auto draw = [&](const QPoint &at, const QRect &source) {
        if (source.left() >= 0)
            p.drawImage(at, *sheet, source);
    };
    draw(QPoint(0, 0), background);
    if (edge.left() >= 0) {
        p.setCompositionMode(QPainter::CompositionMode_Source);
        draw(QPoint(background.width() - edge.width(), 0), edge);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }

    // Level display: the dark columns, then lit columns at sample levels.
    int x = view.equaliser.x();
    for (unsigned int i = 0; i < 18; ++i) {
        const QRect dim = piece(101 + i), lit = piece(119 + i);
        draw(QPoint(x, view.equaliser.y()), dim);
        const int level = lit.height() * int((i * 7) % 11 + 3) / 14;
        draw(QPoint(x, view.equaliser.y() + lit.height() - level),
            QRect(lit.left(), lit.bottom() + 1 - level, lit.width(), level));
        x += dim.width();
    }
    // Time bar at 40 %, volume at 70 %.
    const QRect bar = piece(189), fill = piece(188);
    draw(view.timebar, bar);
    draw(view.timebar, QRect(fill.topLeft(), QSize(fill.width() * 2 / 5, fill.height())));
    const QRect track = piece(142), level = piece(143), knob = piece(187);
    const int high = qMax(track.height(), knob.height());
    const QPoint trackAt(view.volume.x(), view.volume.y() + (high - track.height()) / 2);
    const int knobX = (track.width() - 1) * 7 / 10;
    draw(trackAt, track);
    draw(trackAt, QRect(level.topLeft(), QSize(knobX, level.height())));
    draw(QPoint(view.volume.x() + knobX, view.volume.y()),
        QRect(knob.topLeft(), QSize(knob.width() / 5, knob.height())));
    // Buttons in their normal frames, in the order the layout adds them, as the program shows
    // them while a station plays: back and forward (185, 186) stand in record's place and show
    // only while a list of files plays.
    for (const PreviewView::Place &b : view.buttons) {
        if (b.id == 185 || b.id == 186)
            continue;
        const QRect strip = piece(uint(b.id));
        draw(b.at, QRect(strip.topLeft(), QSize(strip.width() / 5, strip.height())));
    }
    // Labels in their skin fonts' normal look.
    p.setRenderHint(QPainter::TextAntialiasing, true);
    for (const PreviewView::Text &l : view.labels) {
        const font_beschreibung f = hooks.getFontDescription(uint(l.font));
        const QStringList families = QFontDatabase::applicationFontFamilies(f.fontId);
        QFont font(families.value(0, QStringLiteral("Arial")));
        font.setPixelSize(int(f.sizeNormal));
        font.setWeight(f.weight >= 75 ? QFont::Bold : QFont::Normal);
        font.setCapitalization(QFont::Capitalization(f.capitalization));
        font.setStyleStrategy(QFont::StyleStrategy(f.styleStrategy));
        p.setFont(font);
        p.setPen(f.colorNormal.isValid() ? f.colorNormal : QColor(Qt::black));
        p.drawText(l.rect, int(l.alignment | Qt::AlignVCenter), sampleText(l.id));
    }
    p.end();
    if (!out.save(args[2], "PNG")) {
        err << "cannot write " << args[2] << '\n';
        return 1;
    }
    return 0;
}
