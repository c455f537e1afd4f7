/*
 * Dresses a radio button in skin fonts and colours. Each change of look goes through takeFont(),
 * which replaces the font, and then sets the palette, so the latest call decides what is seen.
 */
#include "RadioButton.h"

#include "widgets/FocusRing.h"
#include "widgets/Font.h"
#include "widgets/WidgetColours.h"
#include "widgets/cResourceManager.h"

#include <QPainter>

namespace
{
constexpr int kFormFont = 34;
constexpr int kErrorFont = 35;
} // namespace

RadioButton::RadioButton(int fontId, const QString &text, QWidget *parent)
    : QRadioButton(text, parent)
{
    Font *font = takeFont(fontId);
    WidgetColours::set(this, font->GetColor(), {QPalette::Text, QPalette::WindowText});
    setStyleSheet(QStringLiteral("QRadioButton::indicator { width: 11px; height: 11px; } ") +
        QStringLiteral(
            "QRadioButton::indicator::unchecked { image: url(:/radiobutton_unchecked); } ") +
        QStringLiteral("QRadioButton::indicator::checked { image: url(:/radiobutton_checked);}") +
        QStringLiteral("QRadioButton::indicator::unchecked:!enabled { image: "
                       "url(:/radiobutton_unchecked_disabled);}"));
    setCursor(Qt::PointingHandCursor);
}

Font *RadioButton::takeFont(int fontId)
{
    Font *font = cResourceManager::instance()->GetFont(fontId);
    // The font object is shared, so its status and weight are reset before the widget copies it.
    font->setStatus(0);
    font->applyWeight();
    setFont(*font);
    return font;
}

void RadioButton::isErrorText(bool error)
{
    Font *font = takeFont(error ? kErrorFont : kFormFont);
    WidgetColours::set(this, font->GetColor(), {QPalette::WindowText});
}

// Hides QWidget's non-virtual slot of the same name; a call through a QWidget pointer reaches that
// one instead. The form font also replaces the font given to the constructor and ends an error
// look.
void RadioButton::setDisabled(bool disabled)
{
    const font_beschreibung look = takeFont(kFormFont)->description();
    WidgetColours::set(
        this, disabled ? look.colorDisabled : look.colorNormal, {QPalette::WindowText});
}

void RadioButton::toggleChecked()
{
    // Among sibling buttons under one parent, Qt refuses to uncheck the checked one, so nothing
    // changes then.
    setChecked(!isChecked());
}

void RadioButton::paintEvent(QPaintEvent *event)
{
    QRadioButton::paintEvent(event);
    if (hasFocus()) {
        QPainter painter(this);
        FocusRing::draw(painter, this);
    }
}
