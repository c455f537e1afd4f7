#include "Font.h"

#include <QFontDatabase>

#include <cstdlib>

namespace
{

Font::FamilyLookup &familyLookup()
{
    static Font::FamilyLookup lookup;
    return lookup;
}

// The family the skin's condensed fonts carry; drawn with "Arial Narrow" a little smaller.
const QString kNarrowTrigger = QStringLiteral("RotisSansSerif");
const QString kNarrowFamily = QStringLiteral("Arial Narrow");

} // namespace

void Font::setFamilyLookup(FamilyLookup lookup)
{
    familyLookup() = std::move(lookup);
}

QStringList Font::familiesOf(int appFontId)
{
    if (familyLookup())
        return familyLookup()(appFontId);
    if (appFontId < 0)
        return QStringList();
    return QFontDatabase::applicationFontFamilies(appFontId);
}

int Font::toQtWeight(int skinWeight)
{
    static const int anchors[9] = {0, 12, 25, 50, 57, 63, 75, 81, 87};
    int best = 0;
    for (int i = 1; i < 9; ++i) {
        if (std::abs(skinWeight - anchors[i]) < std::abs(skinWeight - anchors[best]))
            best = i;
    }
    return (best + 1) * 100;
}

Font::Font() = default;

Font::Font(const Font &other)
    : QFont(other)
{
    if (!other.m_described) {
        // Nothing to run through init(): a default font stays a default font.
        m_status = other.m_status;
        return;
    }
    init(other.description());
    m_families = other.m_families;
    setStatus(other.m_status);
}

font_beschreibung Font::description() const
{
    font_beschreibung d;
    d.fontId = m_appFontId;
    d.sizeNormal = m_sizeNormal;
    d.sizeHover = m_sizeHover;
    d.sizePressed = m_sizePressed;
    d.colorNormal = m_colorNormal;
    d.colorHover = m_colorHover;
    d.colorPressed = m_colorPressed;
    d.colorDisabled = m_colorDisabled;
    d.weight = m_weight;
    d.underline = (m_underline & 0xff) != 0;
    d.letterSpacing = m_letterSpacing;
    d.styleStrategy = m_styleStrategy;
    d.capitalization = m_capitalization;
    d.family = m_text;
    return d;
}

void Font::init(font_beschreibung description)
{
    m_described = true;
    m_appFontId = description.fontId;
    m_sizeNormal = description.sizeNormal;
    m_sizeHover = description.sizeHover;
    m_sizePressed = description.sizePressed;
    m_colorNormal = description.colorNormal;
    m_colorHover = description.colorHover;
    m_colorPressed = description.colorPressed;
    m_colorDisabled = description.colorDisabled;
    m_weight = description.weight;
    m_underline = description.underline ? 1 : 0;
    m_letterSpacing = description.letterSpacing;
    m_styleStrategy = description.styleStrategy;
    m_capitalization = description.capitalization;
    m_text = description.family;

    m_families = familiesOf(m_appFontId);
    setFamily(getFont());
    applyWeight();
    setCapitalization();
    applyPixelSize(m_sizeNormal);
    setStyleStrategy(QFont::StyleStrategy(m_styleStrategy));
    // A percentage of 0 would draw every letter on top of the previous one.
    setLetterSpacing(QFont::PercentageSpacing, m_letterSpacing > 0 ? m_letterSpacing : 100);

    const QStringList families = familiesOf(m_appFontId);
    if (!families.isEmpty() && families.first() == kNarrowTrigger) {
        m_families = QStringList {kNarrowFamily};
        setFamily(kNarrowFamily);
        applyWeight();
        setCapitalization();
        applyPixelSize(m_sizeNormal);
        if (m_sizeNormal > 25) {
            m_sizeNormal -= 3;
            applyPixelSize(m_sizeNormal);
        }
    }
}

void Font::setStatus(int status)
{
    m_status = status;
    switch (status) {
    case 0:
        applyPixelSize(m_sizeNormal);
        setCapitalization();
        setUnderline(false);
        break;
    case 1:
        applyPixelSize(m_sizeHover);
        setCapitalization();
        setUnderline((m_underline & 0xff) != 0);
        break;
    case 2:
    case 3:
        applyPixelSize(m_sizePressed);
        setCapitalization();
        setUnderline((m_underline & 0xff) != 0);
        break;
    default:
        // Disabled: only the colour changes.
        break;
    }
}

QColor Font::GetColor() const
{
    switch (m_status) {
    case 1:
        return m_colorHover;
    case 2:
    case 3:
        return m_colorPressed;
    case 4:
        return m_colorDisabled;
    default:
        return m_colorNormal;
    }
}

QString Font::getFont() const
{
    // A font file of one face of a larger family names the family first and its own face last
    // ("Open Sans", "Open Sans Extrabold"); the first would draw the family's regular face.
    const QStringList families = familiesOf(m_appFontId);
    return families.isEmpty() ? QStringLiteral("Arial") : families.last();
}

void Font::setCapitalization()
{
    QFont::setCapitalization(QFont::Capitalization(m_capitalization));
}

int Font::qtWeight() const
{
    return m_described ? toQtWeight(m_weight) : int(QFont::Normal);
}

void Font::applyWeight()
{
    setWeight(QFont::Weight(qtWeight()));
}

void Font::applyPixelSize(double size)
{
    // QFont refuses sizes below 1 with a warning; an undescribed size keeps the current one.
    const int pixels = int(size);
    if (pixels > 0)
        setPixelSize(pixels);
}
