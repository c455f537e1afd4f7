#pragma once

#include <QString>

// What makes this plug-in the radio orvik edition: its names towards people and the service, and
// the partner station's channels that its own lists are restricted to.
namespace Edition
{

inline QString version()
{
    return QStringLiteral("3.03.7");
}
inline QString moduleId()
{
    return QStringLiteral("2011011");
}
inline QString displayName()
{
    return QStringLiteral("radio orvik Vevarero Skin");
}
// The partner station's channel ids, in the order the service lists them.
inline QString channelList()
{
    return QStringLiteral("6724,9153,7169,6721,206,19408,6723,6722");
}

// Buttons whose clicks the program hands to onSkinButton.
enum ButtonId { PartnerSiteButton = 334, ServiceSiteButton = 336 };

} // namespace Edition
