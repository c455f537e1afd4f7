/*
 * Runs a countdown on a repeating timer and reports its end with splash_closed(), hiding the
 * window shortly after. init() must come first: it sizes the window, paints the background,
 * creates the close label and starts the timer. Each tick passes from onTimeout() to
 * timeInterval(), which updates the bar and at full length schedules timeFinished(). showMe() and
 * a click on the close label lead to the same end, and onSetSplashTimer() moves the end relative
 * to the time already counted.
 */
#include "shell/Splash.h"

#include "shell/Player.h"
#include "shell/PlayerView.h"
#include "widgets/Label.h"
#include "widgets/ShellLink.h"
#include "widgets/cResourceManager.h"

#include <QGuiApplication>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>

namespace
{
constexpr int kBackground = 218;
constexpr int kLogo = 207;
constexpr int kBadge = 329;
constexpr int kFont = 43;

// Reads a layout offset from the skin. It gives 0, meaning no shift, when there is no player or
// main view yet, or when the parameter is unset or not a number.
int skinNumber(const char *key)
{
    Player *player = Player::existing();
    if (!player || !player->mainView)
        return 0;
    bool ok = false;
    const int n = player->mainView->GetParam(QLatin1String(key)).toInt(&ok, 10);
    return ok ? n : 0;
}
} // namespace

Splash::Splash(QWidget *)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::BypassWindowManagerHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    m_timer.setInterval(kStepMs);
    connect(&m_timer, &QTimer::timeout, this, &Splash::onTimeout);
    m_textLabel = new Label(this);
    m_progress = new QProgressBar(this);
    m_progress->setTextVisible(false);
    m_progress->resize(200, 8);
}

void Splash::init()
{
    setWindowModality(Qt::ApplicationModal);
    cResourceManager *resources = cResourceManager::instance();
    // The size must be set before createBackgroundImage(), which takes its pixmap size and
    // centring from the widget.
    resize(resources->GetResourceWidth(kBackground), resources->GetResourceHeight(kBackground));
    createBackgroundImage();

    const int labelLeft = skinNumber("SplashScreen-InfoLabelKoralLeft");
    m_textLabel->setFont(resources->GetFont(kFont));
    // The offset moves only the left edge: with 20 the label starts at 199 and is 275 wide, so it
    // still ends at 474.
    m_textLabel->setGeometry(219 - labelLeft, 76, 255 + labelLeft, 12);
    m_textLabel->setText(ShellLink::withPlayerName(tr("TEXT_SPLASH_KORAL")));

    // Resets the length, since onSetSplashTimer() may have changed it in an earlier sequence.
    m_durationMs = kStartMs;
    m_progress->move(220, 99);
    m_textLabel->setEnabled(true);
    m_elapsedMs = 0;

    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move((area.width() - width()) / 2, (area.height() - height()) / 2);
    }

    // Each sequence gets a fresh close label; the one of the previous sequence goes.
    delete m_closeLabel.data();
    m_closeLabel = new Label(this);
    m_closeLabel->setFont(resources->GetFont(kFont));
    m_closeLabel->setText(ShellLink::withPlayerName(tr("TEXT_SPLASH_CLOSE")));
    m_closeLabel->setGeometry(115, 405, 170, 50);
    m_closeLabel->hide();
    m_closeLabel->setHoverEnabled(true);
    m_closeLabel->setHandCursor(true);
    connect(m_closeLabel.data(), &Label::clicked, this, &Splash::timeFinished);

    m_progress->setRange(0, m_durationMs);
    m_progress->setValue(0);
    m_timer.stop();
    m_elapsedMs = 0;
    m_timer.start(kStepMs);

    m_progress->setFocusProxy(m_textLabel);
    m_textLabel->setAccessibleName(m_textLabel->text() + QStringLiteral(" Bitte warten"));
}

void Splash::createBackgroundImage()
{
    cResourceManager *resources = cResourceManager::instance();
    // A painter cannot draw on a null pixmap, so an empty size becomes one pixel.
    QPixmap pixmap(size().isEmpty() ? QSize(1, 1) : size());
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    resources->ResDrawBitmap(&painter, 0, 0, kBackground);
    const int top = skinNumber("SplashScreen-LogoKoralTop");
    const int left = skinNumber("SplashScreen-LogoKoralLeft");
    // Centres the logo in a band 30 high that starts at 68: a logo 20 high lands at 5 + 68 = 73,
    // plus the skin's offset.
    resources->ResDrawBitmap(
        &painter, left + 101, top + (30 - resources->GetResourceHeight(kLogo)) / 2 + 68, kLogo);
    resources->ResDrawBitmap(
        &painter, (width() - resources->GetResourceWidth(kBadge) - 86) / 2 + 90, 148, kBadge);
    painter.end();
    m_background = pixmap;
}

void Splash::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_background);
}

void Splash::showMe()
{
    m_elapsedMs = 0;
    m_closeLabelAllowed = true;
    m_progress->setRange(0, m_durationMs);
    m_progress->setValue(0);
    // Deferred, so the caller returns to the event loop before splash_closed() is emitted.
    QTimer::singleShot(10, this, &Splash::timeFinished);
}

void Splash::SplashStartRecording()
{
    m_textLabel->setText(QStringLiteral("Aufnahme wird gestartet"));
}

void Splash::onDownloadProgress(const QString &prozent)
{
    // No arg(): the text comes from outside.
    m_textLabel->setText(QStringLiteral("Herrunterladen - ") + prozent);
}

void Splash::onTimeout()
{
    // Counts ticks rather than measured time, so a busy event loop makes the countdown run longer.
    m_elapsedMs += m_timer.interval();
    // A length of 0 would divide by zero; it is treated as already complete.
    timeInterval(m_durationMs > 0 ? qreal(m_elapsedMs) / qreal(m_durationMs) : 1.0);
}

void Splash::timeInterval(qreal val)
{
    // Derived again from the fraction, so a direct call to this slot also moves the count.
    m_elapsedMs = int(m_durationMs * val);
    // The starting length of 3000 ms never gets this far; the label appears only after
    // onSetSplashTimer() has extended the count beyond 25000 ms.
    if (m_elapsedMs > kCloseLabelAfterMs && m_closeLabelAllowed && m_closeLabel)
        m_closeLabel->show();
    if (val >= 1.0) {
        m_timer.stop();
        QTimer::singleShot(10, this, &Splash::timeFinished);
    }
    // Capped because QProgressBar ignores a value above its maximum, which would leave the bar
    // short of its end.
    m_progress->setValue(qMin(m_elapsedMs, m_progress->maximum()));
}

void Splash::timeFinished()
{
    m_timer.stop();
    Q_EMIT splash_closed();
    // The receivers of the signal get to run before the window disappears.
    QTimer::singleShot(10, this, &QWidget::hide);
}

void Splash::onSetSplashTimer(int restzeit)
{
    // Values outside 1 to 54 fall back to 30 seconds.
    const int seconds = (restzeit >= 1 && restzeit <= 54) ? restzeit : 30;
    // A value of 1 means "end now": at 1000 ms elapsed the length becomes 1100, so the next tick,
    // at 1500, finishes. A value of 10 would give 11000.
    m_durationMs = restzeit == 1 ? m_elapsedMs + 100 : m_elapsedMs + seconds * 1000;
    m_timer.stop();
    m_progress->setRange(0, m_durationMs);
    m_timer.start(kStepMs);
}
