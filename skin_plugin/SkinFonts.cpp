// getFontDescription: the look of the 60 skin fonts and the registration of their font files.

#include "skin_interface/SkinInterface.h"

#include <QFontDatabase>
#include <QHash>

namespace
{

// The font files in the resource tree. The regular face serves the small texts, the second
// regular face the headings, the extra-bold face the large display figures.
enum FontFile { TextFace, HeadingFace, DisplayFace };

const char *resourceName(FontFile file)
{
    switch (file) {
    case TextFace:
        return ":/verdana";
    case HeadingFace:
        return ":/rotsan";
    case DisplayFace:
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
    {TextFace, 12, 0xda0000, 0xe0b409, 0xe0b409, 0xc4c4c4, 75, false, 100, kAntialias, kMixed}, // 0
    {TextFace, 10, 0xffffff, 0xffffff, 0xffffff, 0xc4c4c4, 50, false, 100, kNoAntialias,
        kMixed}, // 1
    {TextFace, 9, 0xcccccc, 0xcccccc, 0xcccccc, 0xc4c4c4, 50, false, 100, kNoAntialias,
        kMixed}, // 2
    {HeadingFace, 16, 0x535353, 0xda0000, 0xda0000, 0xcccccc, 75, false, 100, kAntialias,
        kUpper}, // 3
    {TextFace, 11, 0x323133, 0xda0000, 0xda0000, 0xc4c4c4, 50, false, 100, kAntialias, kMixed}, // 4
    {HeadingFace, 12, 0x414042, 0xda0000, 0xda0000, 0xcccccc, 75, false, 100, kAntialias,
        kUpper}, // 5
    {TextFace, 10, 0x414042, 0xda0000, 0xda0000, 0xc4c4c4, 50, false, 100, kAntialias, kMixed}, // 6
    {HeadingFace, 21, 0x414042, 0x414042, 0x414042, 0xc4c4c4, 75, false, 100, kAntialias,
        kUpper}, // 7
    {HeadingFace, 21, 0xda0000, 0xdda418, 0xdda418, 0xc4c4c4, 75, false, 100, kAntialias,
        kUpper}, // 8
    {HeadingFace, 21, 0xcc0000, 0xcc0000, 0xcc0000, 0xc4c4c4, 75, false, 100, kAntialias,
        kUpper}, // 9
    {TextFace, 9, 0x414042, 0xdda418, 0xdda418, 0x808080, 50, false, 100, kAntialias, kMixed}, // 10
    {TextFace, 9, 0x414042, 0xdda418, 0xdda418, 0xc4c4c4, 75, false, 100, kAntialias, kMixed}, // 11
    {TextFace, 9, 0x414042, 0xdda418, 0xdda418, 0xc4c4c4, 50, false, 100, kAntialias, kMixed}, // 12
    {HeadingFace, 12, 0xda0000, 0xda0000, 0xdbc48d, 0xdda418, 75, true, 100, kAntialias,
        kUpper}, // 13
    {HeadingFace, 12, 0x535353, 0x535353, 0x535353, 0xc4c4c4, 75, false, 100, kAntialias,
        kMixed}, // 14
    {HeadingFace, 8, 0x464646, 0xda0000, 0xda0000, 0xc4c4c4, 75, false, 100, kAntialias,
        kUpper}, // 15
    {HeadingFace, 18, 0xcccccc, 0xcc9999, 0xff1111, 0xc4c4c4, 50, false, 100, kAntialias,
        kMixed}, // 16
    {TextFace, 9, 0x636669, 0xda0000, 0xda0000, 0xc4c4c4, 50, false, 100, kAntialias, kUpper}, // 17
    {HeadingFace, 10, 0x5f5e61, 0xda0000, 0xda0000, 0xc4c4c4, 50, false, 100, kAntialias,
        kUpper}, // 18
    {TextFace, 10, 0x636669, 0x636669, 0x636669, 0xc4c4c4, 50, false, 100, kAntialias,
        kMixed}, // 19
    {TextFace, 12, kUnset, kUnset, kUnset, 0xc4c4c4, 50, false, 100, kAntialias, kMixed}, // 20
    {TextFace, 10, 0x636669, 0x636669, 0x636669, 0xc4c4c4, 50, false, 100, kAntialias,
        kMixed}, // 21
    {TextFace, 10, 0x414042, 0x414042, 0x414042, 0xdda418, 50, false, 100, kAntialias,
        kMixed}, // 22
    {TextFace, 10, 0x666666, 0x666666, 0x666666, 0xc4c4c4, 50, false, 100, kAntialias,
        kMixed}, // 23
    {DisplayFace, 30, 0xffffff, 0xffffff, 0xffffff, 0xc4c4c4, 50, false, 95, kAntialias,
        kMixed}, // 24
    {TextFace, 10, 0xdda418, 0xdda418, 0xdda418, 0xc4c4c4, 75, false, 100, kAntialias,
        kUpper}, // 25
    {TextFace, 10, 0xffffff, 0xffffff, 0xffffff, 0xc4c4c4, 75, false, 100, kNoAntialias,
        kMixed}, // 26
    // Tooltips read at the size of the form texts, not of the smallest print.
    {TextFace, 11, 0xffffff, 0xffffff, 0xffffff, 0xc4c4c4, 50, false, 100, kAntialias,
        kMixed}, // 27
    {TextFace, 11, 0x262526, 0xda0000, 0xda0000, 0xc4c4c4, 50, false, 100, kAntialias,
        kMixed}, // 28
    {TextFace, 10, 0x262526, 0xda0000, 0xda0000, 0xc4c4c4, 50, false, 100, kNoAntialias,
        kMixed}, // 29
    {HeadingFace, 10, 0x262526, 0xda0000, 0xda0000, 0xc4c4c4, 50, false, 100, kAntialias,
        kUpper}, // 30
    {HeadingFace, 14, 0x535353, 0x535353, 0x535353, 0xc4c4c4, 50, false, 100, kAntialias,
        kUpper}, // 31
    {TextFace, 11, 0x535353, 0x535353, 0x535353, 0xc4c4c4, 50, false, 100, kAntialias,
        kMixed}, // 32
    {HeadingFace, 14, 0xda0000, 0xda0000, 0xda0000, 0xc4c4c4, 50, true, 100, kAntialias,
        kUpper}, // 33
    // The form fonts are smoothed: unsmoothed, hinting puts gaps into words of the boxes.
    {TextFace, 11, 0x535353, 0x535353, 0x535353, 0xc4c4c4, 50, false, 100, kAntialias,
        kMixed}, // 34
    {TextFace, 11, 0xcc0000, 0xcc0000, 0xcc0000, 0xc4c4c4, 50, false, 100, kAntialias,
        kMixed}, // 35
    {HeadingFace, 42, 0x535353, 0x535353, 0x535353, 0xc4c4c4, 50, false, 100, kAntialias,
        kUpper}, // 36
    {TextFace, 10, 0x535353, 0x535353, 0x535353, 0xc4c4c4, 50, false, 100, kAntialias,
        kMixed}, // 37
    {TextFace, 9, 0xffffff, 0xffffff, 0xffffff, 0xc4c4c4, 50, false, 100, kNoAntialias,
        kMixed}, // 38
    {TextFace, 9, 0x333333, 0x333333, 0x333333, 0xc4c4c4, 50, false, 100, kNoAntialias,
        kMixed}, // 39
    {HeadingFace, 8, 0x614a06, 0x614a06, 0x614a06, 0xd5bf7d, 75, false, 100, kAntialias,
        kUpper}, // 40
    {TextFace, 10, 0x666666, 0x666666, 0x666666, 0xc4c4c4, 50, false, 100, kNoAntialias,
        kMixed}, // 41
    {TextFace, 10, 0x333333, 0x333333, 0x333333, 0xc4c4c4, 50, false, 100, kAntialias,
        kMixed}, // 42
    {TextFace, 10, 0x535353, 0xdda418, 0x535353, 0xc4c4c4, 75, false, 100, kNoAntialias,
        kMixed}, // 43
    {TextFace, 10, 0xda0000, 0xda9926, 0xda9926, 0xc4c4c4, 75, false, 100, kNoAntialias,
        kUpper}, // 44
    {HeadingFace, 33, 0x535353, 0x535353, 0x535353, 0xc4c4c4, 75, false, 100, kAntialias,
        kUpper}, // 45
    {TextFace, 11, 0x535353, 0x535353, 0x535353, 0xc4c4c4, 50, false, 100, kAntialias,
        kMixed}, // 46
    {TextFace, 11, 0x535353, 0x535353, 0x535353, 0xc4c4c4, 75, false, 100, kAntialias,
        kMixed}, // 47
    {TextFace, 12, 0x535353, 0x535353, 0x535353, 0xc4c4c4, 50, false, 100, kAntialias,
        kMixed}, // 48
    {HeadingFace, 18, 0x414042, 0x414042, 0x414042, 0xc4c4c4, 75, false, 100, kAntialias,
        kMixed}, // 49
    {TextFace, 10, 0x1a1a1a, 0x1a1a1a, 0x1a1a1a, 0xc4c4c4, 50, false, 100, kAntialias,
        kMixed}, // 50
    {TextFace, 10, 0x666666, 0x666666, 0x666666, 0xc4c4c4, 50, false, 100, kAntialias,
        kMixed}, // 51
    {TextFace, 10, 0xda0000, 0xdda418, 0xdda418, 0xc4c4c4, 50, false, 100, kAntialias,
        kMixed}, // 52
    {TextFace, 10, 0x414042, 0x414042, 0x414042, 0xc4c4c4, 50, false, 100, kAntialias,
        kMixed}, // 53
    {TextFace, 10, 0xda0000, 0xdda418, 0xdda418, 0xc4c4c4, 50, false, 100, kAntialias,
        kMixed}, // 54
    {HeadingFace, 12, 0x414042, 0x414042, 0x414042, 0xc4c4c4, 50, false, 100, kAntialias,
        kUpper}, // 55
    {TextFace, 12, 0xda0000, 0xdda418, 0xdda418, 0xc4c4c4, 50, false, 100, kAntialias,
        kUpper}, // 56
    {HeadingFace, 20, 0x414042, 0xda0000, 0xda0000, 0xc4c4c4, 50, true, 100, kAntialias,
        kUpper}, // 57
    {HeadingFace, 14, 0x414042, 0xda0000, 0xda0000, 0xc4c4c4, 50, true, 100, kAntialias,
        kUpper}, // 58
    {TextFace, 10, 0xffffff, 0xffffff, 0xffffff, 0xc4c4c4, 75, false, 100, kAntialias,
        kUpper}, // 59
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
