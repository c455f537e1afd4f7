#include "PopupWidget.h"

#include "widgets/Button.h"
#include "widgets/DarkenDisplay.h"
#include "widgets/Fader.h"
#include "widgets/FocusRing.h"
#include "widgets/FocusTrap.h"
#include "widgets/Font.h"
#include "widgets/Label.h"
#include "widgets/ShellLink.h"
#include "widgets/SkinFrame.h"
#include "widgets/cResourceManager.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

namespace
{

constexpr int kTitleFont = 31;
constexpr int kActionFont = 33;
constexpr int kTitleWidth = 309;
constexpr int kCloseButton = 183;

} // namespace

PopupWidget::PopupWidget(QWidget *parent)
    : QWidget(nullptr)
{
    m_overlay = new DarkenDisplay(nullptr);
    m_overlay->m_dialog = this;
    m_fader = new Fader(m_overlay);
    m_fader->setParent(this);

    m_esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    m_esc->setContext(Qt::WindowShortcut);
    // Through the virtual slot, so a subclass's onClose runs.
    connect(m_esc, &QShortcut::activated, this, &PopupWidget::onClose);

    m_parentWindow = parent;
    connect(ShellLink::instance(), &ShellLink::navigationItemClicked, this, &PopupWidget::onClose);
    if (parent)
        connect(parent, &QObject::destroyed, this, &PopupWidget::coveredWidgetGone);

    m_overlay->init(parent);
    setParent(m_overlay);
}

PopupWidget::~PopupWidget()
{
    // The veil is the dialog's parent until the dialog is gone from its children, so it is
    // released afterwards, never deleted from here.
    if (DarkenDisplay *overlay = m_overlay) {
        m_overlay = nullptr;
        overlay->m_dialog = nullptr;
        overlay->hide();
        overlay->deleteLater();
    }
}

QString PopupWidget::getHeaderText()
{
    return QString();
}

QString PopupWidget::getFootText()
{
    return QString();
}

void PopupWidget::setContentWidget(QWidget *) { }

QString PopupWidget::elideAtWord(const QFontMetrics &metrics, const QString &text, int width)
{
    const QString cut = metrics.elidedText(text, Qt::ElideRight, width);
    if (cut == text)
        return cut;
    // The words that fit whole, then the ellipsis; a first word too long keeps Qt's cut.
    const QString ellipsis = QStringLiteral("\u2026");
    QString whole;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString next = whole.isEmpty() ? word : whole + QLatin1Char(' ') + word;
        if (metrics.horizontalAdvance(next + ellipsis) > width)
            break;
        whole = next;
    }
    return whole.isEmpty() ? cut : whole + ellipsis;
}

void PopupWidget::init()
{
    setAttribute(Qt::WA_DeleteOnClose);
    resize(DefaultWidth, DefaultHeight);

    m_header = new QWidget(this);
    auto *content = new QWidget();
    m_footer = new QWidget();

    auto *layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    content->setContentsMargins(32, 0, 35, 0);
    setContentWidget(content);
    // The content is centred at its preferred height, which counts one line per label; a label
    // longer than its column wraps (long German texts do), so the content asks for the height
    // its wrapped labels need at the dialog's width, or their last lines are cut off.
    QLayout *contentLayout = content->layout();
    if (contentLayout && contentLayout->hasHeightForWidth())
        content->setMinimumHeight(contentLayout->totalHeightForWidth(width()));

    const int w = width();
    m_header->setFixedSize(w, BarHeight);
    m_footer->setFixedSize(w, BarHeight);
    m_footer->setFocusPolicy(Qt::NoFocus);

    cResourceManager *rm = cResourceManager::instance();
    m_closeButton = new Button(kCloseButton, m_header);
    m_closeButton->move(w - 11 - rm->GetResourceWidth(kCloseButton) / 5, 9);
    m_closeButton->setToolTip(tr("TEXT_POPUP_CLOSE"));
    connect(m_closeButton, &Button::clicked, this, &PopupWidget::onClose);

    Font *titleFont = rm->GetFont(kTitleFont);
    m_title = new Label(m_header);
    m_title->setFont(titleFont);
    m_title->setColor(titleFont->GetColor());
    m_title->setHoverEnabled(false);
    m_title->setGeometry(18, 4, kTitleWidth, 30);
    m_title->setWordWrap(false);
    // A long title is drawn smaller first; only one too long even then is cut, at a word's end
    // where one falls within the width.
    m_title->setFitToSize(true);
    const QString title = getHeaderText();
    m_title->setText(title);
    // The title is plain text, no Tab stop: the dialog takes the first focus and carries the
    // title as its name, which is what a screen reader says as the dialog opens.
    m_title->setFocusPolicy(Qt::NoFocus);
    setAccessibleName(title);
    if (!m_title->textFits())
        m_title->setText(elideAtWord(QFontMetrics(m_title->font()), m_title->text(), kTitleWidth));

    auto *footLayout = new QHBoxLayout(m_footer);
    footLayout->setContentsMargins(32, 0, 35, 0);
    footLayout->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Fixed));

    Font *actionFont = rm->GetFont(kActionFont);
    m_action = new Label(m_footer);
    m_action->setFont(actionFont);
    m_action->setText(getFootText());
    m_action->setColor(actionFont->GetColor());
    m_action->setHoverEnabled(true);
    m_action->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_action->setHandCursor(true);
    m_action->setFocusPolicy(Qt::StrongFocus);
    // Room between the text and the focus mark drawn at the label's edge.
    m_action->setContentsMargins(FocusRing::TextMargin, 0, FocusRing::TextMargin, 0);
    connect(m_action, &Label::clicked, this, &PopupWidget::onOk);
    footLayout->addWidget(m_action);

    layout->addSpacing(BarHeight);
    layout->addWidget(content);
    layout->addWidget(m_footer);

    createBackgroundImage();

    if (m_overlay)
        move((m_overlay->width() - width()) / 2, (m_overlay->height() - height()) / 2);
    setFocus(Qt::OtherFocusReason);
}

void PopupWidget::show()
{
    if (m_overlay) {
        m_overlay->raise();
        m_fader->FadeIn();
    }
    QWidget::show();
    setFocus(Qt::OtherFocusReason);
}

bool PopupWidget::focusNextPrevChild(bool next)
{
    // The controls behind the veil are out of reach while the dialog is open.
    return FocusTrap::moveInside(this, next);
}

void PopupWidget::onOk()
{
    onClose();
}

void PopupWidget::onClose()
{
    connect(
        m_fader, &Fader::FadeOutFinished, this, &PopupWidget::onFadeOutReady, Qt::UniqueConnection);
    m_fader->FadeOut();
}

void PopupWidget::FadeOut()
{
    m_fader->FadeOut();
}

void PopupWidget::onFadeOutReady()
{
    // Hidden now, deleted later (WA_DeleteOnClose); the veil goes with the dialog.
    close();
    if (m_overlay)
        m_overlay->hide();
}

void PopupWidget::coveredWidgetGone()
{
    m_fader->disconnect(this);
    hide();
    if (m_overlay)
        m_overlay->hide();
    deleteLater();
}

void PopupWidget::createBackgroundImage()
{
    const int w = width();
    const int h = height();
    QPixmap pixmap(w, h);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    const auto W = [](int id) { return SkinFrame::width(id); };
    const auto H = [](int id) { return SkinFrame::height(id); };
    // The body first: a skin whose top and bottom rows are lower than half the dialog leaves a
    // band between them that would otherwise show the page behind the dialog. Where the rows
    // meet or overlap, they cover it.
    SkinFrame::stretch(&p, QRect(W(169), H(163), w - W(169) - W(168), h - H(163) - H(166)), 170);
    SkinFrame::corner(&p, 0, 0, 163);
    SkinFrame::corner(&p, w - W(162), 0, 162);
    SkinFrame::stretch(&p, QRect(W(163), 0, w - W(163) - W(162), H(163)), 164);
    SkinFrame::stretch(&p, QRect(0, H(163), W(166), h - H(163) - H(166)), 169);
    SkinFrame::stretch(&p, QRect(w - W(168), H(163), W(168), h - H(163) - H(166)), 168);
    SkinFrame::corner(&p, 0, h - H(166), 166);
    SkinFrame::corner(&p, w - W(165), h - H(166), 165);
    SkinFrame::stretch(&p, QRect(W(165), h - H(167), w - 2 * W(165), H(167)), 167);
    p.end();
    m_background = pixmap;
}

void PopupWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawPixmap(0, 0, m_background);
}
