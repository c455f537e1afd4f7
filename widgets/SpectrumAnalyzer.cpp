#include "SpectrumAnalyzer.h"

#include "playback/SpectrumChangedEvent.h"
#include "playback/cOutputDevice.h"
#include "widgets/cResourceManager.h"

#include <QMoveEvent>
#include <QPainter>
#include <QTimerEvent>
#include <QWindow>

namespace
{

bool g_columnToggle = false;

// The lit height of a column at `level` (0–100) in a display `height` pixels high.
int litHeight(int level, int height)
{
    return level * height / 100;
}

} // namespace

SpectrumAnalyzer::SpectrumAnalyzer(QWidget *parent)
    : followWindow(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_OpaquePaintEvent);
    for (int i = 0; i < ColumnCount; ++i)
        m_lit[size_t(i)] = cResourceManager::instance()->GetResourceImage(FirstLitId + i);
}

SpectrumAnalyzer::~SpectrumAnalyzer()
{
    detach();
}

bool SpectrumAnalyzer::columnToggle()
{
    return g_columnToggle;
}

void SpectrumAnalyzer::setColumnToggle(bool toggle)
{
    g_columnToggle = toggle;
}

void SpectrumAnalyzer::attach(cOutputDevice *speaker)
{
    detach();
    if (!speaker)
        return;
    speaker->LockDevice();
    speaker->m_eventReceiver = this;
    speaker->UnlockDevice();
    m_speaker = speaker;
    setLevelsWanted(!window()->isMinimized());
}

void SpectrumAnalyzer::detach()
{
    if (!m_speaker)
        return;
    m_speaker->LockDevice();
    if (m_speaker->m_eventReceiver == this)
        m_speaker->m_eventReceiver = nullptr;
    m_speaker->m_levelsWanted = true;
    m_speaker->UnlockDevice();
    m_speaker = nullptr;
}

void SpectrumAnalyzer::setPos(QPoint pos)
{
    setGeometry(QRect(pos, sizeHint()));
}

QSize SpectrumAnalyzer::sizeHint() const
{
    const cResourceManager *rm = cResourceManager::instance();
    int total = 0;
    for (int i = 0; i < ColumnCount; ++i) {
        m_widths[size_t(i)] = rm->GetResourceWidth(FirstBackgroundId + i);
        total += m_widths[size_t(i)];
    }
    const int height = rm->GetResourceHeight(FirstBackgroundId);
    m_background = QPixmap(std::max(total, 0), std::max(height, 0));
    m_background.fill(Qt::transparent);
    if (!m_background.isNull()) {
        QPainter painter(&m_background);
        int x = 0;
        for (int i = 0; i < ColumnCount; ++i) {
            rm->ResDrawBitmap(&painter, x, 0, FirstBackgroundId + i);
            x += m_widths[size_t(i)];
        }
    }
    return QSize(total, height);
}

bool SpectrumAnalyzer::event(QEvent *event)
{
    if (event->type() != SpectrumChangedEvent::SpectrumChanged)
        return followWindow::event(event);
    // Other events share the type number (the picture cache's); only level events are ours.
    const auto *spectrum = dynamic_cast<const SpectrumChangedEvent *>(event);
    if (!spectrum)
        return followWindow::event(event);
    const QList<int> &levels = spectrum->levels();
    if (!levels.isEmpty()) {
        // A short list feeds the bands it has; the others get 0, which raises nothing.
        std::array<int, 10> bands {};
        for (int i = 0; i < 10 && i < levels.size(); ++i)
            bands[size_t(i)] = levels.at(i);
        setLevel(bands[0], bands[1], bands[2], bands[3], bands[4], bands[5], bands[6], bands[7],
            bands[8], bands[9]);
    } else {
        setLevel(0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    }
    return true;
}

void SpectrumAnalyzer::setLevel(int band1, int band2, int band3, int band4, int band5, int band6,
    int band7, int band8, int band9, int band10)
{
    // The steps of the fall due by now go before the new values come.
    catchUpDecay();
    const bool left = g_columnToggle;
    g_columnToggle = !g_columnToggle;
    const int pairs[8] = {band1, band2, band3, band4, band5, band6, band7, band8};
    auto raise = [this](int column, int value) {
        int &level = m_levels[size_t(column)];
        if (value > level)
            level = std::min(value, 100);
    };
    for (int band = 0; band < 8; ++band)
        raise(2 * band + (left ? 0 : 1), pairs[band]);
    raise(16, band9);
    raise(17, band10);
    m_sinceLevels.start();
    // Levels that move no column by a pixel (silence, or values below those shown) leave the
    // picture as it is.
    if (!m_repaintPending && showsCurrentLevels()) {
        armFrameTimer();
        return;
    }
    scheduleRepaint();
}

bool SpectrumAnalyzer::showsCurrentLevels() const
{
    if (!m_drawnValid || m_drawnHeight != height())
        return false;
    for (int i = 0; i < ColumnCount; ++i)
        if (m_drawn[size_t(i)] != litHeight(m_levels[size_t(i)], m_drawnHeight))
            return false;
    return true;
}

bool SpectrumAnalyzer::onScreen() const
{
    if (!isVisible() || window()->isMinimized())
        return false;
    const QWindow *handle = window()->windowHandle();
    return handle && handle->isExposed();
}

bool SpectrumAnalyzer::decayResting() const
{
    return m_decayRunning && !m_frameTimer.isActive() && !onScreen();
}

void SpectrumAnalyzer::scheduleRepaint()
{
    // Off screen the levels go on changing; the window's next expose paints them as they are.
    if (!onScreen()) {
        m_frameTimer.stop();
        return;
    }
    if (!m_sincePaint.isValid() || m_sincePaint.elapsed() >= MinRepaintMs) {
        m_repaintPending = false;
        update();
    } else {
        m_repaintPending = true;
    }
    armFrameTimer();
}

qint64 SpectrumAnalyzer::msToNextStep() const
{
    const qint64 due = DecayStartMs + m_stepsTaken * DecayStepMs;
    return std::max<qint64>(0, due - m_fallClock.elapsed());
}

void SpectrumAnalyzer::armFrameTimer()
{
    if (!onScreen()) {
        m_frameTimer.stop();
        return;
    }
    qint64 wait = -1;
    if (m_repaintPending)
        wait = std::max<qint64>(0, MinRepaintMs - m_sincePaint.elapsed());
    if (m_decayRunning && m_fallClock.isValid()) {
        qint64 step = msToNextStep();
        // While levels come in their own rhythm, the next one shows the step: the timer waits
        // for it, and wakes the display itself only once they have stopped.
        if (m_sinceLevels.isValid()) {
            const qint64 gap = LevelsGapMs - m_sinceLevels.elapsed();
            if (step < gap) {
                // A step that falls due just after the wait for levels ends is shown with the
                // steps before it, in one wake and one paint rather than two.
                const qint64 next =
                    step + ((gap - step + DecayStepMs - 1) / DecayStepMs) * DecayStepMs;
                step = next - gap < MinRepaintMs ? next : gap;
            }
        }
        wait = wait < 0 ? step : std::min(wait, step);
    }
    if (wait < 0)
        m_frameTimer.stop();
    else
        // Precise: a coarse timer may fire a few milliseconds early, find nothing due yet and
        // have to wake the program again at once.
        m_frameTimer.start(int(wait), Qt::PreciseTimer, this);
}

bool SpectrumAnalyzer::anyLevelAboveZero() const
{
    for (int level : m_levels)
        if (level > 0)
            return true;
    return false;
}

// One timer for the paced repaint and the fall: kept, not made anew for each frame, as this
// runs many times a second.
void SpectrumAnalyzer::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_frameTimer.timerId()) {
        followWindow::timerEvent(event);
        return;
    }
    m_frameTimer.stop();
    if (!onScreen())
        return; // the fall rests until the display shows again
    const std::array<int, ColumnCount> before = m_levels;
    catchUpDecay();
    if (m_levels != before)
        m_repaintPending = true;
    if (m_repaintPending && m_sincePaint.isValid() && m_sincePaint.elapsed() < MinRepaintMs) {
        armFrameTimer();
        return;
    }
    if (m_repaintPending) {
        m_repaintPending = false;
        update();
    }
    armFrameTimer();
}

void SpectrumAnalyzer::OnTimer()
{
    // One step of the fall, now: it counts as the next step due.
    if (!m_fallClock.isValid()) {
        m_fallClock.start();
        m_stepsTaken = 0;
    }
    m_decayRunning = true;
    ++m_stepsTaken;
    lower(DecayStep);
    scheduleRepaint();
}

void SpectrumAnalyzer::lower(int fall)
{
    for (int &level : m_levels)
        level = level > fall ? level - fall : 0;
    if (!anyLevelAboveZero()) {
        m_decayRunning = false;
        m_fallClock.invalidate();
        m_stepsTaken = 0;
    }
}

void SpectrumAnalyzer::catchUpDecay()
{
    if (!m_decayRunning || !m_fallClock.isValid())
        return;
    const qint64 elapsed = m_fallClock.elapsed();
    if (elapsed < DecayStartMs)
        return;
    const qint64 due = 1 + (elapsed - DecayStartMs) / DecayStepMs;
    if (due <= m_stepsTaken)
        return;
    const int fall = int(std::min<qint64>((due - m_stepsTaken) * DecayStep, 100));
    m_stepsTaken = due;
    lower(fall);
}

void SpectrumAnalyzer::watchAncestors()
{
    for (const QPointer<QWidget> &w : std::as_const(m_watched))
        if (w)
            w->removeEventFilter(this);
    m_watched.clear();
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        w->installEventFilter(this);
        m_watched.append(w);
        if (w->isWindow())
            break;
    }
}

bool SpectrumAnalyzer::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && !m_takingBackdrop) {
        // Only a paint of the area beneath the display changes what it stands on.
        auto *beneath = static_cast<QWidget *>(watched);
        const QRect area(mapTo(beneath, QPoint(0, 0)), size());
        if (static_cast<QPaintEvent *>(event)->region().intersects(area))
            backdropChanged();
    } else if (event->type() == QEvent::ParentChange && watched != window()) {
        watchAncestors();
    } else if (watched == window()) {
        // Out of sight the levels would only be taken to fall again unseen: the speaker stops
        // posting them until the window is back.
        if (event->type() == QEvent::Hide)
            setLevelsWanted(false);
        else if (event->type() == QEvent::Show || event->type() == QEvent::WindowStateChange)
            setLevelsWanted(!window()->isMinimized() && window()->isVisible());
    }
    return followWindow::eventFilter(watched, event);
}

void SpectrumAnalyzer::setLevelsWanted(bool wanted)
{
    if (m_speaker)
        m_speaker->m_levelsWanted = wanted;
}

void SpectrumAnalyzer::showEvent(QShowEvent *event)
{
    followWindow::showEvent(event);
    watchAncestors();
    setLevelsWanted(!window()->isMinimized());
    backdropChanged();
}

void SpectrumAnalyzer::moveEvent(QMoveEvent *event)
{
    followWindow::moveEvent(event);
    backdropChanged();
}

void SpectrumAnalyzer::resizeEvent(QResizeEvent *event)
{
    followWindow::resizeEvent(event);
    backdropChanged();
}

// Taking the picture renders the window, which must not happen inside a paint (the window's or
// this display's own): it is taken once the running paint has ended, and shown by a repaint.
void SpectrumAnalyzer::backdropChanged()
{
    m_backdropStale = true;
    if (m_backdropPending)
        return;
    m_backdropPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_backdropPending = false;
            if (!m_backdropStale || !onScreen())
                return;
            takeBackdrop();
            update();
        },
        Qt::QueuedConnection);
}

// What the window shows where the display stands, without the display: the window renders
// that rectangle while the display paints nothing.
void SpectrumAnalyzer::takeBackdrop()
{
    m_backdropStale = false;
    QWidget *top = window();
    if (top == this || size().isEmpty()) {
        m_backdrop = QPixmap();
        return;
    }
    m_backdrop = QPixmap(size());
    m_backdrop.fill(Qt::transparent);
    const QPoint at = mapTo(top, QPoint(0, 0));
    // Rendering leaves out what lies beneath an opaque widget: for the picture the display is
    // not opaque, and paints nothing.
    m_takingBackdrop = true;
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    top->render(&m_backdrop, QPoint(), QRegion(QRect(at, size())),
        QWidget::DrawWindowBackground | QWidget::DrawChildren);
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    m_takingBackdrop = false;
}

void SpectrumAnalyzer::paintEvent(QPaintEvent *event)
{
    if (m_takingBackdrop)
        return;
    m_sincePaint.start();
    m_repaintPending = false;
    catchUpDecay();
    if (m_background.isNull() && !size().isEmpty())
        sizeHint();
    // Off screen a change beneath waits for the next paint; the picture comes just after it.
    if (m_backdropStale)
        backdropChanged();
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (m_backdrop.isNull())
        painter.fillRect(rect(), Qt::transparent);
    else
        painter.drawPixmap(0, 0, m_backdrop);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawPixmap(0, 0, m_background);
    const int h = height();
    // Only a paint of all the display shows leaves all of it showing these levels.
    m_drawnHeight = h;
    m_drawnValid = visibleRegion().subtracted(event->region()).isEmpty();
    int x = 0;
    for (int i = 0; i < ColumnCount; ++i) {
        const int d = litHeight(m_levels[size_t(i)], h);
        m_drawn[size_t(i)] = d;
        const int w = m_widths[size_t(i)];
        if (d > 0 && w > 0)
            painter.drawImage(QPoint(x, h - d), m_lit[size_t(i)], QRect(0, h - d, w, d));
        x += w;
    }
    // Any lit column starts the fall, not only band 10: speech and low bit rates leave the
    // highest band empty and would keep the other bars lit for ever.
    if (!anyLevelAboveZero()) {
        m_decayRunning = false;
        m_fallClock.invalidate();
    } else if (!m_decayRunning || !m_fallClock.isValid()) {
        m_decayRunning = true;
        m_fallClock.start();
        m_stepsTaken = 0;
    }
    armFrameTimer();
}
