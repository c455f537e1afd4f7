/*
 * Maps mouse positions on the track to a slider value and paints that value back as fill and knob.
 * Press and drag share one conversion, and the resulting value change is what reaches the
 * controller, so changes from other sources such as the keyboard take the same path.
 */
#include "Volume.h"

#include "store/Database.h"
#include "widgets/FocusRing.h"
#include "widgets/ShellLink.h"
#include "widgets/SkinFill.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

Volume::Volume(QWidget *parent, Qt::Orientation orientation)
    : QSlider(orientation, parent)
{
    const cResourceManager *rm = cResourceManager::instance();
    // The widget takes the taller of track and knob, so neither is cut off.
    setGeometry(0, 0, rm->GetResourceWidth(TrackId),
        std::max(rm->GetResourceHeight(TrackId), rm->GetResourceHeight(KnobId)));
    setRange(0, 100);
    setValue(100);
    setEnabled(true);
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("Lautstärke"));
    // Connected after the initial setValue, so the starting 100 is not sent on.
    connect(this, &QSlider::valueChanged, this,
        [](int value) { ShellLink::instance()->OnVolumeChanged(value); });
}

Volume::~Volume()
{
    Database::instance()->SetDBSettings(
        QStringLiteral("lastVolume"), QString::number(value()), true);
}

void Volume::paintEvent(QPaintEvent *)
{
    const cResourceManager *rm = cResourceManager::instance();
    const int w = rm->GetResourceWidth(TrackId);
    const int h = rm->GetResourceHeight(TrackId);
    const int y = (height() - h) / 2;
    // Using w - 1 puts the full value on the track's last pixel: with 101 px, 50 gives 50 and 100
    // gives 100.
    const int knob = maximum() > 0 ? value() * (w - 1) / maximum() : 0;
    QPainter painter(this);
    rm->ResDrawBitmap(&painter, 0, y, TrackId);
    if (knob > 0)
        drawSkinFill(&painter, 0, y, FillId, knob, h);
    rm->ResDrawButton(&painter, knob, 0, KnobId, 0);
    FocusRing::draw(painter, this);
}

void Volume::takeValueAt(int x)
{
    const int w = cResourceManager::instance()->GetResourceWidth(TrackId);
    if (w <= 0)
        return;
    // Positions beyond the track's ends are clamped by the slider's range.
    setValue(x * maximum() / w);
}

void Volume::mousePressEvent(QMouseEvent *event)
{
    takeValueAt(int(event->position().x()));
}

void Volume::mouseMoveEvent(QMouseEvent *event)
{
    // Mouse tracking delivers moves without a button too; these must not change the volume.
    if (event->buttons() & Qt::LeftButton)
        takeValueAt(int(event->position().x()));
}
