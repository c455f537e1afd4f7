#pragma once

#include "widgets/animPicture.h"

#include <QLabel>
#include <QPointer>

class Font;
class QEnterEvent;

// The text widget of the interface, and with hover and click also its text link and text
// button. It draws its text in its own copy of a skin font whose status (0 normal, 1 hover,
// 2 pressed, 3 checked, 4 disabled) is its look; the text colour is always that font's colour.
// It can carry a five-frame background strip, a hover picture and an animation at its left.
//
// Thread: GUI thread only.
class Label : public QLabel
{
    Q_OBJECT

public:
    explicit Label(QWidget *parent = nullptr);
    Label(int fontId, const QString &text, QWidget *parent);
    ~Label() override;

    // Plain text unless setTextFormat() asked for rich text; rich text is shown as RichText::safe
    // makes it (no resources, a short list of tags).
    virtual void setText(const QString &text);
    // Qt::PlainText (the default) or rich text; any other format counts as rich text. The text
    // given last is shown again in the new format.
    void setTextFormat(Qt::TextFormat format);
    virtual void setAnim(int id, int y, int x, int gap, int interval);
    virtual void removeAnim();

    // The label keeps its own copy of `font`; the previous copy is destroyed.
    void setFont(Font *font);
    Font *ownFont() const { return m_font; }
    void setColor(const QColor &colour);
    void setStatus(int status);
    int status() const;
    void setHoverEnabled(bool enabled);
    void setChecked(bool checked);
    bool isChecked() const { return m_checked; }
    void setHoverBGImage(int id);
    void setBGImage(int id);
    void setHandCursor(bool hand);
    int getTextWidth(const QString &text) const;
    int getTextWidth() const;
    int getTextHeight() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void setUseExtraSizeHint(bool use);
    void setPalette(const QPalette &palette);
    animPicture *animation() const { return m_anim; }

    // Draws the skin font at `scale` (at most 1) of its size, in every status.
    void setFontScale(qreal scale);
    qreal fontScale() const { return m_fontScale; }
    // The label picks its own scale, from the skin's size down to `smallest` of it, so that
    // its text fits its rectangle: on one line, or wrapped when word wrap is on (no word cut).
    // Long German texts in places laid out for short ones stay whole.
    static constexpr qreal MinFontScale = 0.6;
    void setFitToSize(bool fit, qreal smallest = MinFontScale);
    // With fitting and word wrap on: the text first takes a smaller scale on one line, and
    // wraps only where no scale down to the smallest holds it on one (a title, say).
    void setOneLineFirst(bool oneLineFirst);
    // Whether the text, as drawn now, fits the label's contents rectangle.
    bool textFits() const;
    // For texts from outside (names, titles) in room that may be too small: a plain text that
    // does not fit is drawn cut, ending in "…", in at most `lines` lines (one without word wrap;
    // a word longer than a line is broken rather than cut), and the whole text is the label's
    // tooltip while it is cut. After shrinking, when fitting to size is on as well.
    void setElideWhenCut(bool elide, int lines = 1);
    // Whether the text is shown cut now.
    bool isTextCut() const { return m_cutToolTip; }
    // The text as given, before any cut (text() is the text as drawn).
    QString wholeText() const { return m_givenText; }

    // A number the creator attaches and reads back later.
    int value = 0;

Q_SIGNALS:
    void clicked();
    void hovered();
    void leaved();

protected:
    // A label takes the focus only once it acts (someone listens to clicked()): plain text is no
    // Tab stop.
    void connectNotify(const QMetaMethod &signal) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    // Sets the own font's status with its weight and colour, and with `giveFont` also hands its
    // QFont to the widget. Nothing without an own font.
    void applyStatus(int status, bool giveFont);

    bool m_pressed = false;
    bool m_hoverEnabled = false;
    bool m_checked = false;
    int m_hoverBackground = 0;
    int m_background = 0;
    Font *m_font = nullptr;
    QPointer<animPicture> m_anim;
    bool m_extraSizeHint = false;
    QString m_givenText;

private:
    // `html` (safe markup) with its links drawn in the label's colour, not underlined.
    QString linksInSkinColour(const QString &html) const;
    // The own font at the current scale.
    QFont scaledFont(qreal scale) const;
    bool fits(const QFont &font, bool wrap) const;
    // The largest scale in twentieths from 1 down whose text fits, else the smallest.
    qreal largestFittingScale(bool wrap) const;
    void fitText();
    // The shown text for the room the label has now (see setElideWhenCut()).
    void elideText();
    bool eliding() const;

    qreal m_fontScale = 1.0;
    bool m_fitToSize = false;
    qreal m_smallestScale = MinFontScale;
    bool m_oneLineFirst = false;
    bool m_elide = false;
    int m_elideLines = 1;
    bool m_cutToolTip = false;
    QString m_ownToolTip;
};
