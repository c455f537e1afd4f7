/*
 * Shows a text in a skin font and colour, shrinking or cutting it when it does not fit.
 * m_givenText keeps the text as set, while the text QLabel holds is derived from it: upper-cased,
 * filtered as markup or cut. Changes of status run through applyStatus(), which recolours the
 * label and then calls fitText() before elideText(), because the cut has to be measured in the
 * final font. Status 0 is the plain look, 1 hover or focus, 2 pressed or checked and 4 disabled. A
 * mouse release or the Enter key emits clicked().
 */
#include "Label.h"

#include "core/OutsideText.h"
#include "widgets/ElidedText.h"
#include "widgets/FocusRing.h"
#include "widgets/Font.h"
#include "widgets/RichText.h"
#include "widgets/WidgetColours.h"
#include "widgets/animPicture.h"
#include "widgets/cResourceManager.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QPainter>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

Label::Label(QWidget *parent)
    : QLabel(parent)
{
    // Texts from outside must never be guessed to be markup.
    QLabel::setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setFocusPolicy(Qt::NoFocus);
}

Label::Label(int fontId, const QString &text, QWidget *parent)
    : QLabel(parent)
{
    QLabel::setTextFormat(Qt::PlainText);
    // The font comes first: setText() asks it about capitals and setColor() reads its colour.
    setFont(cResourceManager::instance()->GetFont(fontId));
    setText(text);
    setColor(m_font->GetColor());
    setWordWrap(true);
    setFocusPolicy(Qt::NoFocus);
}

Label::~Label()
{
    delete m_font;
}

void Label::setFont(Font *font)
{
    // The label owns a copy, so a status set here does not reach the caller's font. The old copy
    // goes first, so `font` must be neither null nor this label's own.
    delete m_font;
    m_font = new Font(*font);
    applyStatus(0, true);
}

// With `giveFont` false only the colour and the stored weight change; the widget keeps its font
// and its text is not measured again. Without a skin font nothing happens.
void Label::applyStatus(int status, bool giveFont)
{
    if (!m_font)
        return;
    m_font->setStatus(status);
    m_font->applyWeight();
    setColor(m_font->GetColor());
    if (giveFont) {
        QLabel::setFont(scaledFont(m_fontScale));
        fitText();
        elideText();
    }
}

QFont Label::scaledFont(qreal scale) const
{
    // Starts from the full-size font each time, so repeated shrinking does not add up. A font set
    // in points has a pixel size of -1 and takes the second branch. At scale 0.8 a 14-pixel font
    // gives 11.2, rounded to 11.
    QFont font = *m_font;
    if (scale >= 1.0)
        return font;
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, qRound(font.pixelSize() * scale)));
    else if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * scale);
    return font;
}

void Label::setFontScale(qreal scale)
{
    m_fontScale = std::clamp(scale, 0.1, 1.0);
    if (m_font)
        QLabel::setFont(scaledFont(m_fontScale));
}

void Label::setFitToSize(bool fit, qreal smallest)
{
    m_fitToSize = fit;
    m_smallestScale = std::clamp(smallest, 0.1, 1.0);
    fitText();
}

void Label::setOneLineFirst(bool oneLineFirst)
{
    m_oneLineFirst = oneLineFirst;
    fitText();
}

bool Label::fits(const QFont &font, bool wrap) const
{
    QRect area = contentsRect();
    // The text starts past the indent (the room of a picture at its side).
    if (indent() > 0)
        area.setWidth(area.width() - indent());
    const QString shown = text();
    // No room yet counts as fitting; otherwise a label not laid out would shrink to its smallest
    // scale.
    if (shown.isEmpty() || area.isEmpty())
        return true;
    if (textFormat() == Qt::RichText ||
        (textFormat() == Qt::AutoText && Qt::mightBeRichText(shown))) {
        // As the label lays it out: the document at the label's width, or on one line.
        QTextDocument document;
        document.setDefaultFont(font);
        document.setDocumentMargin(0);
        document.setHtml(shown);
        if (wrap)
            document.setTextWidth(area.width());
        return document.idealWidth() <= area.width() + 0.5 &&
            document.size().height() <= area.height() + 0.5;
    }
    const QFontMetrics metrics(font);
    if (!wrap)
        return metrics.horizontalAdvance(shown) <= area.width() &&
            metrics.height() <= area.height();
    // Laid out as the label breaks it, at its words: no line wider than the label (a word
    // longer than a line would be cut), all lines within its height.
    QTextLayout layout(shown, font);
    QTextOption option;
    // Breaks between words only, so an overlong word shows up as a natural width beyond the
    // label's.
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    qreal height = 0;
    bool tooWide = false;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(area.width());
        height += line.height();
        tooWide = tooWide || line.naturalTextWidth() > area.width() + 0.5;
    }
    layout.endLayout();
    return !tooWide && height <= area.height() + 0.5;
}

bool Label::textFits() const
{
    return fits(font(), wordWrap());
}

qreal Label::largestFittingScale(bool wrap) const
{
    qreal scale = 1.0;
    // Tries 1.0, 0.95, 0.90 and so on. With a smallest scale of 0.92 the loop stops at 0.90 and
    // the result is 0.92, returned without being measured, so a caller that needs a real fit
    // checks it again.
    while (scale > m_smallestScale && !fits(scaledFont(scale), wrap))
        scale -= 0.05;
    return std::max(scale, m_smallestScale);
}

void Label::fitText()
{
    if (!m_fitToSize || !m_font)
        return;
    qreal scale = 0;
    if (m_oneLineFirst && wordWrap()) {
        // One line is tried down to the smallest scale; if even that does not fit, the search for
        // wrapped lines begins again at full size.
        scale = largestFittingScale(false);
        if (!fits(scaledFont(scale), false))
            scale = largestFittingScale(true);
    } else {
        scale = largestFittingScale(wordWrap());
    }
    if (!qFuzzyCompare(scale, m_fontScale) || font() != scaledFont(scale)) {
        m_fontScale = scale;
        QLabel::setFont(scaledFont(scale));
    }
}

bool Label::eliding() const
{
    return m_elide && textFormat() == Qt::PlainText;
}

void Label::setElideWhenCut(bool elide, int lines)
{
    m_elide = elide;
    m_elideLines = std::max(1, lines);
    updateGeometry();
    elideText();
}

void Label::elideText()
{
    if (!eliding()) {
        // m_cutToolTip means that the tool tip now shows the whole text and that m_ownToolTip
        // holds the one to put back.
        if (m_cutToolTip) {
            m_cutToolTip = false;
            setToolTip(m_ownToolTip);
        }
        return;
    }
    const bool upper = m_font && m_font->capitalizationValue() == 1;
    // Cut from the given text, not from the shown one, so a label that grows gets its words back.
    const QString whole = upper ? m_givenText.toUpper() : m_givenText;
    QRect area = contentsRect();
    if (indent() > 0)
        area.setWidth(area.width() - indent());
    QString shown = whole;
    bool cut = false;
    // Before the label has its room nothing is cut: the first resize decides.
    if (area.width() > 0 && !whole.isEmpty()) {
        const QFontMetrics metrics(font());
        if (!wordWrap() || m_elideLines == 1) {
            shown = ElidedText::cut(whole, metrics, area.width());
            cut = shown != whole;
        } else {
            // Broken into lines at words, a word longer than a line where it must; the last
            // line that may be drawn takes the rest, cut. Only the characters the lines could
            // show are laid out.
            const QString part = whole.left(qsizetype(area.width()) * 2 * m_elideLines + 16);
            // With 200 pixels and 2 lines `part` holds 200 x 2 x 2 + 16 = 816 characters, which
            // bounds the work for a very long text.
            QTextLayout layout(part, font());
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            QStringList lines;
            bool brokenWord = false;
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(area.width());
                const qsizetype start = line.textStart();
                if (lines.size() == m_elideLines - 1) {
                    // Taken from `whole`, so text beyond `part` still counts as cut.
                    const QString rest = whole.mid(start);
                    const QString last = ElidedText::cut(rest, metrics, area.width());
                    cut = last != rest;
                    lines << last;
                    break;
                }
                const qsizetype end = start + line.textLength();
                // True when a line ends inside a word: neither a space at the break nor a hyphen
                // before it. A break after "Jazz-" or after a space is one the label would make by
                // itself; one inside a long name is not, so it needs the explicit line breaks
                // below.
                brokenWord = brokenWord ||
                    (end < part.size() && end > 0 && !part.at(end - 1).isSpace() &&
                        !part.at(end).isSpace() && part.at(end - 1) != QLatin1Char('-'));
                lines << part.mid(start, line.textLength()).trimmed();
            }
            layout.endLayout();
            // Whole texts that break at words are left to the label's own wrapping.
            if (cut || brokenWord)
                shown = lines.join(QLatin1Char('\n'));
        }
    }
    if (QLabel::text() != shown)
        QLabel::setText(shown);
    if (cut && !m_cutToolTip) {
        // Saved only on the change to a cut text; a second cut would otherwise save the whole text
        // as the label's own tip.
        m_ownToolTip = toolTip();
        m_cutToolTip = true;
    } else if (!cut && m_cutToolTip) {
        m_cutToolTip = false;
        setToolTip(m_ownToolTip);
    }
    if (cut)
        setToolTip(OutsideText::description(m_givenText));
}

void Label::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    fitText();
    elideText();
}

void Label::setColor(const QColor &colour)
{
    // The palette goes first: linksInSkinColour() reads the link colour from it.
    WidgetColours::set(this, colour,
        {QPalette::WindowText, QPalette::Text, QPalette::Link, QPalette::LinkVisited});
    // Links take the label's colour in its look of the moment (hover, pressed) as well.
    if (textFormat() != Qt::PlainText &&
        m_givenText.contains(QLatin1String("<a"), Qt::CaseInsensitive)) {
        // The colour is written into the markup, so the markup is built anew from the given text.
        // QLabel::setText() is called directly because the label's own setText() may come back
        // here through applyStatus().
        const bool upper = m_font && m_font->capitalizationValue() == 1;
        const QString html =
            linksInSkinColour(RichText::safe(upper ? m_givenText.toUpper() : m_givenText));
        if (html != QLabel::text())
            QLabel::setText(html);
    }
}

QString Label::linksInSkinColour(const QString &html) const
{
    // The toolkit draws a link in its own blue, underlined, whatever the skin says: a link of a
    // label is its text in the label's skin font and colour. The safe markup writes every link
    // as `<a href=`.
    if (!html.contains(QLatin1String("<a href=")))
        return html;
    QString styled = html;
    styled.replace(QLatin1String("<a href="),
        QStringLiteral("<a style=\"color:%1; text-decoration:none\" href=")
            .arg(palette().color(QPalette::WindowText).name()));
    return styled;
}

void Label::setPalette(const QPalette &palette)
{
    QWidget::setPalette(palette);
}

void Label::setText(const QString &text)
{
    m_givenText = text;
    const bool upper = m_font && m_font->capitalizationValue() == 1;
    const QString shown = upper ? text.toUpper() : text;
    QLabel::setText(
        textFormat() == Qt::PlainText ? shown : linksInSkinColour(RichText::safe(shown)));
    // The name for assistive tools stays as given, neither upper-cased nor cut.
    setAccessibleName(text);
    if (m_fitToSize) {
        m_fontScale = 1.0;
        applyStatus(status(), true);
    }
    elideText();
}

void Label::setTextFormat(Qt::TextFormat format)
{
    // Anything but plain text is shown as rich text: only the kept markup may reach it.
    QLabel::setTextFormat(format == Qt::PlainText ? Qt::PlainText : Qt::RichText);
    setText(m_givenText);
}

int Label::status() const
{
    return m_font ? m_font->status() : 0;
}

void Label::setStatus(int status)
{
    applyStatus(status, true);
    setEnabled(status != 4);
    m_pressed = status == 2;
}

void Label::setHoverEnabled(bool enabled)
{
    m_hoverEnabled = enabled;
    applyStatus(status(), true);
}

void Label::setChecked(bool checked)
{
    m_checked = checked;
    // Unchecked under the pointer, the label falls back to the hover look instead of the plain
    // one.
    applyStatus(checked ? 2 : (underMouse() ? 1 : 0), true);
    update();
}

void Label::setHoverBGImage(int id)
{
    m_hoverBackground = id;
    cResourceManager *rm = cResourceManager::instance();
    resize(rm->GetResourceWidth(id), rm->GetResourceHeight(id));
}

void Label::setBGImage(int id)
{
    m_background = id;
    cResourceManager *rm = cResourceManager::instance();
    resize(rm->GetResourceWidth(id), rm->GetResourceHeight(id));
    setFixedHeight(rm->GetResourceHeight(id));
    setFixedWidth(rm->GetResourceWidth(id) + 5);
}

void Label::setAnim(int id, int y, int x, int gap, int interval)
{
    removeAnim();
    m_anim = new animPicture(this);
    m_anim->init(id, interval);
    // The indent moves the text past the picture: 16 wide at x 4 with a gap of 6 gives 26, which
    // fits() and elideText() take off the width.
    setIndent(m_anim->width() + x + gap);
    // `y` is an offset from the vertical middle, worked out from the present height, so the label
    // needs its height before this call.
    m_anim->move(x, y + (height() - m_anim->height()) / 2);
    m_anim->show();
}

void Label::removeAnim()
{
    delete m_anim.data();
    setIndent(-1);
}

void Label::setHandCursor(bool hand)
{
    if (hand)
        setCursor(Qt::PointingHandCursor);
}

int Label::getTextWidth(const QString &text) const
{
    return m_font ? QFontMetrics(*m_font).horizontalAdvance(text) : 20;
}

int Label::getTextWidth() const
{
    return getTextWidth(text());
}

int Label::getTextHeight() const
{
    return m_font ? QFontMetrics(*m_font).height() : 15;
}

QSize Label::sizeHint() const
{
    if (eliding() && m_font && !wordWrap()) {
        // The room the whole text would like; a text longer than a screen asks for a screen.
        const QFontMetrics metrics(font());
        // Measured from the given text: the shown one may already be cut, and a hint made from it
        // would keep the label narrow. The limits of 400 characters and 2000 pixels bound the cost
        // and the width.
        const QString whole = m_givenText.left(400);
        const QMargins m = contentsMargins();
        return QSize(std::min(metrics.horizontalAdvance(whole), 2000) + std::max(0, indent()) +
                m.left() + m.right(),
            std::max(metrics.height() + m.top() + m.bottom(), QLabel::sizeHint().height()));
    }
    if (!m_extraSizeHint)
        return QLabel::sizeHint();
    if (!m_font)
        return size();
    return QFontMetrics(*m_font).size(Qt::TextSingleLine, text());
}

QSize Label::minimumSizeHint() const
{
    if (!eliding())
        return QLabel::minimumSizeHint();
    if (wordWrap()) {
        // A word longer than the room is broken, so no word sets the least width.
        const QSize least = QLabel::minimumSizeHint();
        return QSize(
            std::min(least.width(), QFontMetrics(font()).averageCharWidth() * 8), least.height());
    }
    // A cut text may shrink to its "…".
    const QFontMetrics metrics(font());
    const QMargins m = contentsMargins();
    return QSize(
        metrics.horizontalAdvance(QChar(0x2026)) + std::max(0, indent()) + m.left() + m.right(),
        QLabel::minimumSizeHint().height());
}

void Label::setUseExtraSizeHint(bool use)
{
    m_extraSizeHint = use;
    updateGeometry();
}

void Label::enterEvent(QEnterEvent *event)
{
    if (isEnabled() && m_hoverEnabled) {
        // A checked label keeps status 2 under the pointer, and a disabled one is not touched, so
        // its status 4 stays.
        applyStatus(m_checked ? 2 : 1, true);
        Q_EMIT hovered();
    }
    QWidget::enterEvent(event);
    update();
}

void Label::leaveEvent(QEvent *event)
{
    if (isEnabled() && m_hoverEnabled) {
        applyStatus(m_checked ? 2 : 0, true);
        update();
        Q_EMIT leaved();
    }
    QWidget::leaveEvent(event);
}

void Label::connectNotify(const QMetaMethod &signal)
{
    // A label becomes reachable by Tab once something listens to clicked(); a focus policy chosen
    // before is kept.
    if (signal == QMetaMethod::fromSignal(&Label::clicked) && focusPolicy() == Qt::NoFocus)
        setFocusPolicy(Qt::StrongFocus);
    QLabel::connectNotify(signal);
}

void Label::focusInEvent(QFocusEvent *event)
{
    QLabel::focusInEvent(event);
    // Only the colour changes: the widget keeps its QFont.
    if (m_font && !m_checked)
        applyStatus(1, false);
}

void Label::focusOutEvent(QFocusEvent *event)
{
    if (m_font && !m_checked)
        applyStatus(0, true);
    QLabel::focusOutEvent(event);
    Q_EMIT leaved();
}

void Label::mousePressEvent(QMouseEvent *event)
{
    m_pressed = true;
    update();
    QLabel::mousePressEvent(event);
}

void Label::mouseReleaseEvent(QMouseEvent *event)
{
    // Copied before the flag is cleared. Besides a press, setStatus(2) sets the flag too, so a
    // release after it also emits clicked().
    const bool wasPressed = m_pressed;
    m_pressed = false;
    update();
    QLabel::mouseReleaseEvent(event);
    if (wasPressed)
        Q_EMIT clicked();
}

void Label::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Q_EMIT clicked();
        return;
    }
    QLabel::keyPressEvent(event);
}

void Label::paintEvent(QPaintEvent *event)
{
    {
        // The scope ends this painter before QLabel::paintEvent() opens its own on the same
        // widget; the text then lies over the pictures and the focus ring over the text.
        cResourceManager *rm = cResourceManager::instance();
        QPainter painter(this);
        if (m_background != 0)
            rm->ResDrawButton(&painter, 0, 0, m_background,
                m_pressed || m_checked ? 2 : (m_font ? m_font->status() : 0));
        if (m_hoverBackground != 0 && isEnabled() && (underMouse() || hasFocus()))
            rm->ResDrawBitmap(&painter, 0, 0, m_hoverBackground);
    }
    QLabel::paintEvent(event);
    if (hasFocus()) {
        QPainter painter(this);
        FocusRing::draw(painter, this);
    }
}
