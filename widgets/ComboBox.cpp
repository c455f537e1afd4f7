/*
 * Keeps a private copy of a skin font and builds the style sheet from its colour. Each change of
 * look rebuilds the whole sheet from the skin's style text, so the last call of isErrorText() or
 * setEnabled() decides the border. The font's status has to be set before its colour is read, 0
 * for an enabled box and 4 for a disabled one.
 */
#include "ComboBox.h"

#include "widgets/FocusRing.h"
#include "widgets/Font.h"
#include "widgets/SkinStyleText.h"
#include "widgets/WidgetColours.h"
#include "widgets/cResourceManager.h"

#include <QPainter>

namespace
{

const QString kSkinStyle = QStringLiteral(":/combobox_style");

QString listStyle(const QString &colour)
{
    return QStringLiteral("QAbstractItemView { color: ") + colour +
        QStringLiteral("; border: 1px solid gray; background: white; }");
}

} // namespace

ComboBox::ComboBox(int fontId, QWidget *parent)
    : QComboBox(parent)
{
    // applyFont() and the style sheet below both dereference m_font, so the font comes first.
    replaceFont(fontId, 0);
    applyFont();
    setEditable(false);
    setFrame(false);
    setStyleSheet(SkinStyleText::read(kSkinStyle) +
        QStringLiteral("QComboBox { border: 1px solid gray; padding-left: 5px; }") +
        listStyle(m_font->GetColor().name()));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QComboBox::currentIndexChanged, this, &ComboBox::changed);
}

ComboBox::~ComboBox()
{
    delete m_font;
}

void ComboBox::replaceFont(int fontId, int status)
{
    delete m_font;
    // Copied so that the status set here belongs to this box alone. A pointer taken from ownFont()
    // earlier is invalid after this.
    m_font = new Font(*cResourceManager::instance()->GetFont(fontId));
    m_font->setStatus(status);
}

void ComboBox::applyFont()
{
    m_font->applyWeight();
    setFont(*m_font);
    WidgetColours::set(this, m_font->GetColor(), {QPalette::Text});
}

void ComboBox::changed(int)
{
    setFocus(Qt::OtherFocusReason);
}

void ComboBox::isErrorText(bool error)
{
    const int status = isEnabled() ? 0 : 4;
    QString style = SkinStyleText::read(kSkinStyle);
    if (error) {
        // The error font is loaded for its border colour alone; FormFont replaces it at once, so
        // list and text keep the form colours.
        replaceFont(ErrorFont, status);
        style += QStringLiteral("QComboBox { border: 1px solid ") + m_font->GetColor().name() +
            QStringLiteral("; padding-left: 5px; }");
        replaceFont(FormFont, status);
        style += listStyle(m_font->GetColor().name());
    } else {
        replaceFont(FormFont, status);
        style += QStringLiteral("QComboBox { border: 1px solid gray; padding-left: 5px; }") +
            listStyle(m_font->GetColor().name());
    }
    setStyleSheet(style);
    applyFont();
}

void ComboBox::setEnabled(bool enabled)
{
    QWidget::setEnabled(enabled);
    // Asks isEnabled() again instead of using the argument: under a disabled parent the box stays
    // disabled even after setEnabled(true).
    m_font->setStatus(isEnabled() ? 0 : 4);
    QString style = SkinStyleText::read(kSkinStyle);
    if (isEnabled()) {
        style += QStringLiteral("QComboBox { border: 1px solid gray;  padding-left: 5px;}") +
            listStyle(QStringLiteral("gray"));
    } else {
        const QString colour = m_font->GetColor().name();
        style += QStringLiteral("QComboBox { border: 1px solid ") + colour +
            QStringLiteral(";  padding-left: 5px;}") + listStyle(colour);
    }
    setStyleSheet(style);
    WidgetColours::set(this, m_font->GetColor(), {QPalette::Text, QPalette::WindowText});
}

void ComboBox::paintEvent(QPaintEvent *event)
{
    QComboBox::paintEvent(event);
    if (hasFocus()) {
        QPainter painter(this);
        FocusRing::draw(painter, this);
    }
}
