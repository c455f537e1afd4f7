#pragma once

#include "skin_interface/SkinInterface.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <functional>

// A skin font: the QFont used for drawing plus the skin description's three pixel sizes and four
// colours, switched by a status (0 normal, 1 hover, 2 pressed, 3 checked, 4 disabled).
//
// Thread: GUI thread only (QFont and the application font database).
class Font : public QFont
{
public:
    // Where the families of an application font come from. Tests replace it: no freely
    // available font carries the family that triggers the narrow-family rule.
    using FamilyLookup = std::function<QStringList(int appFontId)>;
    static void setFamilyLookup(FamilyLookup lookup); // an empty function restores the default
    static QStringList familiesOf(int appFontId);

    // The skin describes weights on Qt 5's 0-99 scale; Qt 6 wants 100-900 (and refuses 0).
    // Qt 5's anchors map to Qt 6's named weights, anything between to the nearest anchor.
    static int toQtWeight(int skinWeight);

    Font();
    // Copies run the description through init() again, narrow-family rule included, so a copy
    // of a font the rule already lowered is lowered once more while still above 25 pixels.
    Font(const Font &other);
    Font &operator=(const Font &) = delete;
    virtual ~Font() = default;

    void init(font_beschreibung description);
    void setStatus(int status);
    QColor GetColor() const;
    QString getFont() const;
    using QFont::setCapitalization;
    // Applies the stored capitalisation value to the QFont.
    virtual void setCapitalization();

    // Sets the QFont weight from the stored skin weight (400 for a font never described).
    void applyWeight();
    int qtWeight() const;

    int status() const { return m_status; }
    int appFontId() const { return m_appFontId; }
    double sizeNormal() const { return m_sizeNormal; }
    double sizeHover() const { return m_sizeHover; }
    double sizePressed() const { return m_sizePressed; }
    int skinWeight() const { return m_weight; }
    int capitalizationValue() const { return m_capitalization; }
    QStringList families() const { return m_families; }
    QString descriptionText() const { return m_text; }
    bool isDescribed() const { return m_described; }
    // The stored fields as a description, as a copy passes them on.
    font_beschreibung description() const;

private:
    void applyPixelSize(double size);

    int m_appFontId = 0;
    double m_sizeNormal = 0;
    double m_sizeHover = 0;
    double m_sizePressed = 0;
    QColor m_colorNormal;
    QColor m_colorHover;
    QColor m_colorPressed;
    QColor m_colorDisabled;
    int m_weight = 0;
    int m_underline = 0;
    int m_letterSpacing = 0;
    int m_styleStrategy = 0;
    int m_capitalization = 0;
    QString m_text;
    QStringList m_families;
    int m_status = 0;
    // A default font has weight 0, which means "unset" rather than the thinnest weight.
    bool m_described = false;
};
