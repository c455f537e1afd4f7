/*
 * Shows one translated sentence, picked by filter group, in a single rich-text Label laid out over
 * the widget. The text is chosen once, in the constructor. A clicked link leaves the label as
 * linkActivated and ends in OverlayHost::openWebLink.
 */
#include "LeereListPopup.h"

#include "widgets/Label.h"
#include "widgets/OverlayHost.h"
#include "widgets/ShellLink.h"

#include <QVBoxLayout>

namespace
{

constexpr int kFont = 46;

} // namespace

LeereListPopup::LeereListPopup(FilterManager::Group group, QWidget *parent)
    : QWidget(parent)
{
    m_layout = new QVBoxLayout();
    m_layout->setContentsMargins(25, 0, 40, 0);
    m_label = new Label(kFont, QString(), this);
    m_label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // Some of the texts carry links.
    m_label->setTextFormat(Qt::RichText);
    m_label->setText(textFor(group));
    // With external opening off, QLabel emits linkActivated instead of opening the link itself, so
    // the scheme check in openWebLink decides what reaches the browser.
    m_label->setOpenExternalLinks(false);
    m_label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(m_label, &QLabel::linkActivated, this, &OverlayHost::openWebLink);
    m_layout->addWidget(m_label);
    setLayout(m_layout);
}

LeereListPopup::~LeereListPopup() = default;

QString LeereListPopup::textFor(FilterManager::Group group)
{
    switch (group) {
    case FilterManager::MyBroadcastGroup:
        return tr("TEXT_LISTEMPTY_SENDUNGEN_MY");
    case FilterManager::NowRunningBroadcastGroup:
        return tr("TEXT_LISTEMPTY_SENDUNGEN_NOW");
    case FilterManager::WishListBroadcastGroup:
        return tr("TEXT_LISTEMPTY_SENDUNGEN_WISHLIST");
    case FilterManager::NewRecordingGroup:
        return tr("TEXT_LISTEMPTY_RECORD_NEW");
    case FilterManager::PlannedRecordingGroup:
        return tr("TEXT_LISTEMPTY_RECORD_OVERLAP");
    // Both cloud groups share one text, the only one that goes through ShellLink::withPlayerName.
    case FilterManager::CloudRecordingGroup:
    case FilterManager::CloudPlannedRecordingGroup:
        return ShellLink::withPlayerName(tr("TEXT_LISTEMPTY_CLOUD"));
    default:
        return tr("TEXT_LISTEMPTY_DEFAULT");
    }
}
