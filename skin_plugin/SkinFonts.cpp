// getFontDescription: the look of the 60 skin fonts and the registration of their font files.

#include "skin_interface/SkinInterface.h"

#include <QFontDatabase>
#include <QHash>

namespace
{

// The font files in the resource tree. The regular face serves the small texts, the second
// regular face the headings, the extra-bold face the large display figures.
enum FontFile { Verdana, Rotis, RotisExtraBold };

const char *resourceName(FontFile file)
{
    switch (file) {
    case Verdana:
        return ":/verdana";
    case Rotis:
        return ":/rotsan";
    case RotisExtraBold:
        return ":/rotsanxb";
    }
    return ":/verdana";
}

constexpr int kUnset = -1; // the slot keeps an invalid colour
constexpr int kAntialias = 128; // QFont::PreferAntialias
constexpr int kNoAntialias = 256; // QFont::NoAntialias
constexpr int kMixed = 0; // QFont::MixedCase
constexpr int kUpper = 1; // QFont::AllUppercase

struct FontRow {
    FontFile file;
    int px; // normal, hover and pressed size alike
    int normal; // colours as 24-bit numbers, kUnset for none
    int hover;
    int pressed;
    int disabled;
    int weight;
    bool underline; // in the hover, pressed and checked states
    int letterSpacing;
    int strategy;
    int capitalization;
};

// Indexed by SkinFontId. Row 16 is also the entry of every id above the table.
constexpr FontRow kFonts[] = {
    {Verdana, 12, 0xda0000, 0xe0b409, 0xe0b409, 0xc4c4c4, 75, false, 100, kAntialias, kMixed}, // 0
    {Verdana, 10, 0xffffff, 0xffffff, 0xffffff, 0xc4c4c4, 50, false, 100, kNoAntialias,
        kMixed}, // 1
    {Verdana, 9, 0xcccccc, 0xcccccc, 0xcccccc, 0xc4c4c4, 50, false, 100, kNoAntialias, kMixed}, // 2
    {Rotis, 16, 0x535353, 0xda0000, 0xda0000, 0xcccccc, 75, false, 100, kAntialias, kUpper}, // 3
    {Verdana, 11, 0x323133, 0xda0000, 0xda0000, 0xc4c4c4, 50, false, 100, kAntialias, kMixed}, // 4
    {Rotis, 12, 0x414042, 0xda0000, 0xda0000, 0xcccccc, 75, false, 100, kAntialias, kUpper}, // 5
    {Verdana, 10, 0x414042, 0xda0000, 0xda0000, 0xc4c4c4, 50, false, 100, kAntialias, kMixed}, // 6
    {Rotis, 21, 0x414042, 0x414042, 0x414042, 0xc4c4c4, 75, false, 100, kAntialias, kUpper}, // 7
    {Rotis, 21, 0xda0000, 0xdda418, 0xdda418, 0xc4c4c4, 75, false, 100, kAntialias, kUpper}, // 8
    {Rotis, 21, 0xcc0000, 0xcc0000, 0xcc0000, 0xc4c4c4, 75, false, 100, kAntialias, kUpper}, // 9
    {Verdana, 9, 0x414042, 0xdda418, 0xdda418, 0x808080, 50, false, 100, kAntialias, kMixed}, // 10
    {Verdana, 9, 0x414042, 0xdda418, 0xdda418, 0xc4c4c4, 75, false, 100, kAntialias, kMixed}, // 11
    {Verdana, 9, 0x414042, 0xdda418, 0xdda418, 0xc4c4c4, 50, false, 100, kAntialias, kMixed}, // 12
    {Rotis, 12, 0xda0000, 0xda0000, 0xdbc48d, 0xdda418, 75, true, 100, kAntialias, kUpper}, // 13
    {Rotis, 12, 0x535353, 0x535353, 0x535353, 0xc4c4c4, 75, false, 100, kAntialias, kMixed}, // 14
    {Rotis, 8, 0x464646, 0xda0000, 0xda0000, 0xc4c4c4, 75, false, 100, kAntialias, kUpper}, // 15
    {Rotis, 18, 0xcccccc, 0xcc9999, 0xff1111, 0xc4c4c4, 50, false, 100, kAntialias, kMixed}, // 16
    {Verdana, 9, 0x636669, 0xda0000, 0xda0000, 0xc4c4c4, 50, false, 100, kAntialias, kUpper}, // 17
    {Rotis, 10, 0x5f5e61, 0xda0000, 0xda0000, 0xc4c4c4, 50, false, 100, kAntialias, kUpper}, // 18
    {Verdana, 10, 0x636669, 0x636669, 0x636669, 0xc4c4c4, 50, false, 100, kAntialias, kMixed}, // 19
    {Verdana, 12, kUnset, kUnset, kUnset, 0xc4c4c4, 50, false, 100, kAntialias, kMixed}, // 20
    {Verdana, 10, 0x636669, 0x636669, 0x636669, 0xc4c4c4, 50, false, 100, kAntialias, kMixed}, // 21
    {Verdana, 10, 0x414042, 0x414042, 0x414042, 0xdda418, 50, false, 100, kAntialias, kMixed}, // 22
    {Verdana, 10, 0x666666, 0x666666, 0x666666, 0xc4c4c4, 50, false, 100, kAntialias, kMixed}, // 23
    {RotisExtraBold, 30, 0xffffff, 0xffffff, 0xffffff, 0xc4c4c4, 50, false, 95, kAntialias,
        kMixed}, // 24
    {Verdana, 10, 0xdda418, 0xdda418, 0xdda418, 0xc4c4c4, 75, false, 100, kAntialias, kUpper}, // 25
    {Verdana, 10, 0xffffff, 0xffffff, 0xffffff, 0xc4c4c4, 75, false, 100, kNoAntialias,
        kMixed}, // 26
    {Verdana, 9, 0xffffff, 0xffffff, 0xffffff, 0xc4c4c4, 50, false, 100, kNoAntialias,
        kMixed}, // 27
    {Verdana, 11, 0x262526, 0xda0000, 0xda0000, 0xc4c4c4, 50, false, 100, kAntialias, kMixed}, // 28
    {Verdana, 10, 0x262526, 0xda0000, 0xda0000, 0xc4c4c4, 50, false, 100, kNoAntialias,
        kMixed}, // 29
    {Rotis, 10, 0x262526, 0xda0000, 0xda0000, 0xc4c4c4, 50, false, 100, kAntialias, kUpper}, // 30
    {Rotis, 14, 0x535353, 0x535353, 0x535353, 0xc4c4c4, 50, false, 100, kAntialias, kUpper}, // 31
    {Verdana, 11, 0x535353, 0x535353, 0x535353, 0xc4c4c4, 50, false, 100, kAntialias, kMixed}, // 32
    {Rotis, 14, 0xda0000, 0xda0000, 0xda0000, 0xc4c4c4, 50, true, 100, kAntialias, kUpper}, // 33
    {Verdana, 11, 0x535353, 0x535353, 0x535353, 0xc4c4c4, 50, false, 100, kNoAntialias,
        kMixed}, // 34
    {Verdana, 11, 0xcc0000, 0xcc0000, 0xcc0000, 0xc4c4c4, 50, false, 100, kNoAntialias,
        kMixed}, // 35
    {Rotis, 42, 0x535353, 0x535353, 0x535353, 0xc4c4c4, 50, false, 100, kAntialias, kUpper}, // 36
    {Verdana, 10, 0x535353, 0x535353, 0x535353, 0xc4c4c4, 50, false, 100, kAntialias, kMixed}, // 37
    {Verdana, 9, 0xffffff, 0xffffff, 0xffffff, 0xc4c4c4, 50, false, 100, kNoAntialias,
        kMixed}, // 38
    {Verdana, 9, 0x333333, 0x333333, 0x333333, 0xc4c4c4, 50, false, 100, kNoAntialias,
        kMixed}, // 39
    {Rotis, 8, 0x614a06, 0x614a06, 0x614a06, 0xd5bf7d, 75, false, 100, kAntialias, kUpper}, // 40
    {Verdana, 10, 0x666666, 0x666666, 0x666666, 0xc4c4c4, 50, false, 100, kNoAntialias,
        kMixed}, // 41
    {Verdana, 10, 0x333333, 0x333333, 0x333333, 0xc4c4c4, 50, false, 100, kAntialias, kMixed}, // 42
    {Verdana, 10, 0x535353, 0xdda418, 0x535353, 0xc4c4c4, 75, false, 100, kNoAntialias,
        kMixed}, // 43
    {Verdana, 10, 0xda0000, 0xda9926, 0xda9926, 0xc4c4c4, 75, false, 100, kNoAntialias,
        kUpper}, // 44
    {Rotis, 33, 0x535353, 0x535353, 0x535353, 0xc4c4c4, 75, false, 100, kAntialias, kUpper}, // 45
    {Verdana, 11, 0x535353, 0x535353, 0x535353, 0xc4c4c4, 50, false, 100, kAntialias, kMixed}, // 46
    {Verdana, 11, 0x535353, 0x535353, 0x535353, 0xc4c4c4, 75, false, 100, kAntialias, kMixed}, // 47
    {Verdana, 12, 0x535353, 0x535353, 0x535353, 0xc4c4c4, 50, false, 100, kAntialias, kMixed}, // 48
    {Rotis, 18, 0x414042, 0x414042, 0x414042, 0xc4c4c4, 75, false, 100, kAntialias, kMixed}, // 49
    {Verdana, 10, 0x1a1a1a, 0x1a1a1a, 0x1a1a1a, 0xc4c4c4, 50, false, 100, kAntialias, kMixed}, // 50
    {Verdana, 10, 0x666666, 0x666666, 0x666666, 0xc4c4c4, 50, false, 100, kAntialias, kMixed}, // 51
    {Verdana, 10, 0xda0000, 0xdda418, 0xdda418, 0xc4c4c4, 50, false, 100, kAntialias, kMixed}, // 52
    {Verdana, 10, 0x414042, 0x414042, 0x414042, 0xc4c4c4, 50, false, 100, kAntialias, kMixed}, // 53
    {Verdana, 10, 0xda0000, 0xdda418, 0xdda418, 0xc4c4c4, 50, false, 100, kAntialias, kMixed}, // 54
    {Rotis, 12, 0x414042, 0x414042, 0x414042, 0xc4c4c4, 50, false, 100, kAntialias, kUpper}, // 55
    {Verdana, 12, 0xda0000, 0xdda418, 0xdda418, 0xc4c4c4, 50, false, 100, kAntialias, kUpper}, // 56
    {Rotis, 20, 0x414042, 0xda0000, 0xda0000, 0xc4c4c4, 50, true, 100, kAntialias, kUpper}, // 57
    {Rotis, 14, 0x414042, 0xda0000, 0xda0000, 0xc4c4c4, 50, true, 100, kAntialias, kUpper}, // 58
    {Verdana, 10, 0xffffff, 0xffffff, 0xffffff, 0xc4c4c4, 75, false, 100, kAntialias, kUpper}, // 59
};
constexpr unsigned int kFontCount = sizeof(kFonts) / sizeof(kFonts[0]);
constexpr unsigned int kDefaultFont = 16;
static_assert(kFontCount == 60);

// A skin load asks for all 60 fonts, and every application-font registration keeps its own copy
// of the file's bytes: registering each file anew for every font would hold 39 copies of the
// regular face. So each file is registered once while this library is loaded, and every font on
// it reports that registration. The ids live as long as the library; when the program removed a
// registration, the file is registered again.
int registration(FontFile file)
{
    static QHash<int, int> ids;
    const auto found = ids.constFind(file);
    if (found != ids.constEnd() && !QFontDatabase::applicationFontFamilies(*found).isEmpty())
        return *found;
    const int id = QFontDatabase::addApplicationFont(QLatin1String(resourceName(file)));
    if (id >= 0)
        ids.insert(file, id);
    return id;
}

QColor colour(int rgb)
{
    return rgb == kUnset ? QColor() : QColor(QRgb(rgb));
}

} // namespace

VELMORA_SKIN_EXPORT font_beschreibung getFontDescription(unsigned int fontId)
{
    const FontRow &row = kFonts[fontId < kFontCount ? fontId : kDefaultFont];
    font_beschreibung font;
    font.fontId = registration(row.file);
    font.sizeNormal = font.sizeHover = font.sizePressed = row.px;
    font.colorNormal = colour(row.normal);
    font.colorHover = colour(row.hover);
    font.colorPressed = colour(row.pressed);
    font.colorDisabled = colour(row.disabled);
    font.weight = row.weight;
    font.underline = row.underline;
    font.letterSpacing = row.letterSpacing;
    font.styleStrategy = row.strategy;
    font.capitalization = row.capitalization;
    return font;
}
