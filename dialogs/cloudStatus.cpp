/*
 * Shows the cloud storage figures as a small titled bar and opens the large view on a mouse press.
 * The figures are read afresh from the store at each change signal and each click. The indicator
 * built last is also reachable from outside, so that accountOnline() can answer with or without
 * one.
 */
#include "dialogs/cloudStatus.h"

#include "dialogs/CloudStatusBig.h"
#include "recording/CloudFigures.h"
#include "store/Database.h"
#include "store/Log.h"
#include "widgets/Font.h"
#include "widgets/Label.h"
#include "widgets/ShellLink.h"
#include "widgets/cloudStatusImg.h"

#include <QMouseEvent>

namespace
{

// Turns null by itself when the indicator is destroyed; accountOnline() then reads the stored
// figures instead.
QPointer<cloudStatus> g_current;

} // namespace

cloudStatus::cloudStatus(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(Width, Height);

    m_title = new Label(TitleFont, tr("TEXT_CLOUD_STATUS"), this);
    m_title->setGeometry(0, 10, 105, 15);
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_title->setFocusPolicy(Qt::NoFocus);

    m_bar = new cloudStatusImg(344, 345, 346, 347, this, Qt::Horizontal);
    m_bar->move(0, 30);

    g_current = this;
    // The signal brings only later changes, so the first figures are fetched by hand, once title
    // and bar exist.
    OnStatusChanged();
    connect(
        Database::instance(), &Database::cloudStatusChanged, this, &cloudStatus::OnStatusChanged);
}

cloudStatus::~cloudStatus() = default;

bool cloudStatus::isOnline() const
{
    return m_bar->hasData();
}

cloudStatus *cloudStatus::current()
{
    return g_current;
}

bool cloudStatus::accountOnline()
{
    if (cloudStatus *indicator = g_current)
        return indicator->isOnline();
    return CloudFigures::stored().online();
}

void cloudStatus::OnStatusChanged()
{
    const CloudFigures figures = CloudFigures::stored();
    m_bar->OnValueChanged(figures.used, figures.planned, figures.quota);
    // Red lasts only while the figures are over the limit; after that the font's own colour
    // returns, provided the label has a font of its own.
    if (figures.overLimit())
        m_title->setColor(QColor(Qt::red));
    else if (m_title->ownFont())
        m_title->setColor(m_title->ownFont()->GetColor());
    update();
}

void cloudStatus::OnClicked()
{
    const CloudFigures figures = CloudFigures::stored();
    // One large view at a time: further presses do nothing while it is open.
    if (m_popup)
        return;
    QWidget *parent = ShellLink::instance()->popupParent();
    if (!parent) {
        Log::instance()->writeToFile(
            QStringLiteral("cloud popup asked for before the browse screen"));
        return;
    }
    auto *popup = new CloudStatusBig(parent);
    m_popup = popup;
    connect(popup, &QObject::destroyed, this, &cloudStatus::bigStatusDestroyed);
    // The order here is quota, used, planned, unlike the bar's used, planned, quota.
    popup->init(figures.quota, figures.used, figures.planned);
    popup->show();
    popup->setStartFocus();
}

void cloudStatus::bigStatusDestroyed(QObject *)
{
    m_popup.clear();
}

void cloudStatus::mousePressEvent(QMouseEvent *event)
{
    // Accepting keeps the press from travelling on to the parent widget.
    event->accept();
    OnClicked();
}
