#include "PlayerPopup.h"

#include "store/Database.h"
#include "widgets/CheckBox.h"
#include "widgets/Fader.h"
#include "widgets/FocusRing.h"
#include "widgets/FocusTrap.h"
#include "widgets/InputShield.h"
#include "widgets/Label.h"
#include "widgets/OverlayHost.h"
#include "widgets/ShellLink.h"
#include "widgets/WidgetColours.h"
#include "widgets/animPicture.h"
#include "widgets/cResourceManager.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace
{

constexpr int kTitleFont = 36;
constexpr qreal kTitleSmallest = 0.4;
constexpr int kTextFont = 37;
constexpr int kTextTop = 65;
constexpr int kBottomMargin = 12;
constexpr qreal kTextSmallest = 0.8;
constexpr int kAnswerFont = 33;
constexpr int kRememberFont = 10;
constexpr int kAnimInterval = 120;

} // namespace

PlayerPopup::PlayerPopup(
    const QString &title, const QString &text, int type, QWidget *parent, int seconds)
    : QLabel(nullptr)
    , m_type(type)
    , m_title(title)
    , m_text(text)
    , m_parentWidget(parent)
{
    m_fader = new Fader(this);
    m_fader->setParent(this);
    connect(
        ShellLink::instance(), &ShellLink::windowMoved, this, &PlayerPopup::onParentWindowMoved);

    m_warning = type == PopupFailure || type == PopupWarning;
    cResourceManager *rm = cResourceManager::instance();
    resize(rm->GetResourceWidth(backgroundId()), rm->GetResourceHeight(backgroundId()));
    const int w = width();

    WidgetColours::set(this, Qt::transparent, {QPalette::Window});
    setAutoFillBackground(false);
    setEnabled(true);

    m_answerRow = new QWidget(this);
    m_answerRow->setGeometry(18, 92, w - 38, 35);
    m_answerLayout = new QHBoxLayout(m_answerRow);

    m_titleLabel = new Label(kTitleFont, title, this);
    m_titleLabel->setGeometry(19, 17, w - 40, 52);
    m_titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    // The skin's title face is large for the popup's width: long German titles take down to
    // kTitleSmallest of its size (still larger than the message) before they wrap.
    m_titleLabel->setFitToSize(true, kTitleSmallest);
    m_titleLabel->setOneLineFirst(true);
    // The title's last line stands on the base line of the full-size face whatever size it
    // took: a smaller face, with less room below its base line, would sink onto the message.
    const int lift = QFontMetrics(*m_titleLabel->ownFont()).descent() -
        QFontMetrics(m_titleLabel->font()).descent();
    m_titleLabel->move(m_titleLabel->x(), m_titleLabel->y() - std::max(0, lift));
    m_titleLabel->setFocusPolicy(Qt::NoFocus);
    m_titleLabel->setAccessibleName(title + text);

    m_textLabel = new Label(kTextFont, text, this);
    m_textLabel->setGeometry(22, kTextTop, w - 40, height() - kTextTop - kBottomMargin);
    m_textLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The message wraps down to the answers (or the popup's foot) and is drawn smaller where
    // a long German text needs it.
    m_textLabel->setFitToSize(true, kTextSmallest);

    if (type != PopupWait && seconds > 0) {
        m_timer = new QTimer(this);
        m_timer->setSingleShot(true);
        m_timer->setInterval(seconds * 1000);
        connect(m_timer, &QTimer::timeout, this, &PlayerPopup::closePopup);
        m_timer->start();
    }

    if (parent)
        connect(parent, &QObject::destroyed, this, &PlayerPopup::parentGone);
    place();

    if (type != PopupNoticeQuick && type != PopupQuestion)
        m_fader->FadeIn();
    setVisible(true);
    raise();
}

PlayerPopup::~PlayerPopup()
{
    delete m_shield;
}

int PlayerPopup::backgroundId() const
{
    return m_warning ? 172 : 171;
}

void PlayerPopup::place()
{
    QWidget *parent = m_parentWidget;
    QWidget *host = OverlayHost::of(parent);
    const int lift = parent && parent == ShellLink::instance()->mainWindow() ? MainWindowLift : 0;
    if (host) {
        if (parentWidget() != host) {
            setParent(host);
            // setParent hides; the constructor shows it again.
        }
        const QRect r = OverlayHost::rectIn(parent, host);
        const int x = r.x() + (r.width() - width()) / 2;
        const int y = r.y() + (r.height() - height()) / 2 - lift;
        // An overlay shows nothing outside its window: a low main window keeps it inside.
        move(std::max(0, std::min(x, host->width() - width())),
            std::max(0, std::min(y, host->height() - height())));
        return;
    }
    // No shown window to lie in (start-up): a frameless window of its own, centred on the
    // screen, owned by the parent widget.
    setParent(parent, Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    QRect r(QPoint(0, 0), size());
    if (QScreen *screen = QGuiApplication::primaryScreen())
        r.moveCenter(screen->availableGeometry().center());
    move(r.topLeft());
}

Label *PlayerPopup::addWarningButton(int value, const QString &text)
{
    if (m_timer)
        m_timer->stop();

    auto *label = new Label(kAnswerFont, text, this);
    label->setWordWrap(false);
    label->value = value;
    label->setHandCursor(true);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    label->setHoverEnabled(true);
    // Room between the text and the focus mark drawn at the label's edge.
    label->setContentsMargins(FocusRing::TextMargin, 0, FocusRing::TextMargin, 0);

    if (!m_answers.isEmpty()) {
        auto *separator = new Label(kAnswerFont, tr("TEXT_EXTRA_TRENNER"), this);
        separator->setWordWrap(false);
        separator->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        m_answerLayout->addWidget(separator, 0, Qt::AlignRight);
        separator->setStatus(4);
    } else {
        m_answerLayout->addStretch();
    }
    m_answers.append(label);
    m_answerLayout->addWidget(label, 0, Qt::AlignRight);
    // The message ends above the answers.
    const int answersTop = m_answerRow->y() + m_answerLayout->contentsMargins().top();
    m_textLabel->resize(m_textLabel->width(), std::max(0, answersTop - m_textLabel->y()));
    connect(label, &Label::clicked, this, &PlayerPopup::btn_clicked);
    fitAnswers();
    return label;
}

void PlayerPopup::fitAnswers()
{
    // The answers and their separators share one row: all shrink alike until the row holds
    // them (long German answers were cut at the popup's edge).
    const QList<Label *> row =
        m_answerRow->findChildren<Label *>(QString(), Qt::FindDirectChildrenOnly);
    const QMargins margins = m_answerLayout->contentsMargins();
    const int room = m_answerRow->width() - margins.left() - margins.right();
    auto needed = [&] {
        int width = 0;
        for (Label *label : row)
            width += label->sizeHint().width();
        return width + m_answerLayout->spacing() * std::max(0, int(row.size()) - 1);
    };
    qreal scale = 1.0;
    for (Label *label : row)
        label->setFontScale(scale);
    while (needed() > room && scale > Label::MinFontScale) {
        scale = std::max(Label::MinFontScale, scale - 0.05);
        for (Label *label : row)
            label->setFontScale(scale);
    }
}

void PlayerPopup::addRemember(const QString &rememberKey, const QString &answerKey)
{
    m_rememberKey = rememberKey;
    m_answerKey = answerKey;
    m_rememberBox = new CheckBox(this);
    m_rememberBox->move(26, 105);
    m_rememberCaption = new Label(kRememberFont, tr("TEXT_ANTWORT_MERKEN"), this);
    m_rememberCaption->setGeometry(41, 105, 140, 12);
    m_rememberCaption->setFocusProxy(m_rememberBox);
    m_rememberBox->setAccessibleName(m_rememberCaption->text());
    connect(m_rememberCaption, &Label::clicked, m_rememberBox, &CheckBox::toggleChecked);
    m_rememberBox->show();
    m_rememberCaption->show();
}

void PlayerPopup::addAnimSymbol(int resourceId)
{
    m_anim = new animPicture(this);
    m_anim->init(resourceId, kAnimInterval);
    m_anim->move(21, 65);
    m_anim->show();
    const int x = m_anim->width() + 26;
    m_textLabel->setGeometry(x, 64, 280 - x + 1, 30);
}

int PlayerPopup::exec()
{
    m_waited = true;
    if (!isVisible())
        return answer;
    QPointer<PlayerPopup> self(this);
    QEventLoop loop;
    connect(this, &PlayerPopup::hidden, &loop, &QEventLoop::quit);
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    if (m_parentWidget)
        connect(m_parentWidget, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
    // Destroyed inside the loop: nothing of it may be touched any more.
    if (!self)
        return 0;
    return answer;
}

void PlayerPopup::setText(const QString &text)
{
    m_text = text;
    m_textLabel->setText(text);
}

void PlayerPopup::removeWarnPopupButtons()
{
    if (m_timer)
        m_timer->start();
    for (Label *label : qAsConst(m_answers))
        m_answerLayout->removeWidget(label);
}

bool PlayerPopup::focusNextPrevChild(bool next)
{
    // A question, or a popup that shields the window, keeps the keys until it closes; a notice
    // leaves them to the window behind it.
    if (m_type == PopupQuestion || m_shield)
        return FocusTrap::moveInside(this, next);
    return QLabel::focusNextPrevChild(next);
}

void PlayerPopup::setWindowModality(Qt::WindowModality modality)
{
    if (isWindow()) {
        QLabel::setWindowModality(modality);
        return;
    }
    if (modality == Qt::NonModal) {
        delete m_shield;
        return;
    }
    if (!m_shield && parentWidget()) {
        m_shield = new InputShield(parentWidget());
        m_shield->setVisible(isVisible());
        m_shield->raise();
        raise();
    }
}

void PlayerPopup::closePopup()
{
    if (m_type == PopupNoticeQuick || m_type == PopupQuestion) {
        close();
        return;
    }
    connect(m_fader, &Fader::FadeOutFinished, this, &QWidget::close, Qt::UniqueConnection);
    m_fader->FadeOut();
}

void PlayerPopup::onParentWindowMoved(QPoint)
{
    // An overlay moves with its window; it only keeps its place over the parent.
    if (!isWindow())
        place();
}

void PlayerPopup::btn_clicked()
{
    if (auto *label = qobject_cast<Label *>(sender()))
        answer = label->value;
    if (m_rememberBox) {
        Database *db = Database::instance();
        const bool remember = m_rememberBox->isChecked();
        db->SetDBSettingsBool(m_rememberKey, remember);
        if (remember) {
            db->SetDBSettingsBool(m_answerKey, answer == 1);
            ShellLink::instance()->refreshSettingsPage();
        }
    }
    close();
}

void PlayerPopup::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (m_answers.isEmpty() && m_type != PopupWait)
        close();
}

void PlayerPopup::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHints(
        QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    cResourceManager::instance()->ResDrawBitmap(&p, 0, 0, backgroundId());
}

void PlayerPopup::closeEvent(QCloseEvent *event)
{
    QLabel::closeEvent(event);
    if (event->isAccepted() && !m_waited)
        deleteLater();
}

void PlayerPopup::hideEvent(QHideEvent *event)
{
    QLabel::hideEvent(event);
    if (m_shield)
        m_shield->hide();
    Q_EMIT hidden();
}

void PlayerPopup::parentGone()
{
    hide();
    deleteLater();
}
