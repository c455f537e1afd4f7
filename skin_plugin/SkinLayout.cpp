// SetupElements: the main view of this edition. One fixed sequence of calls; the buttons take
// their sizes from their strips in the sheet, the labels their fonts from the font table.

#include "Edition.h"
#include "InstallationSettings.h"

#include "skin_interface/SkinInterface.h"

#include <QRect>

namespace
{

struct ButtonPlace {
    int id;
    int x;
    int y;
    bool toggle;
};

// Pause and play share their place: only one of them is visible at a time.
constexpr ButtonPlace kButtons[] = {
    {184, 24, 162, true}, // pause
    {1, 50, 162, true}, // play
    {2, 78, 162, false}, // stop
    {3, 108, 162, true}, // record
    {185, 110, 162, false}, // back
    {186, 128, 162, false}, // forward
    {145, 165, 163, true}, // mute
    {180, 241, 16, false}, // help
    {181, 207, 16, false}, // minimise
    {183, 190, 16, false}, // close
    {182, 224, 16, true}, // browse screen on/off
    {Edition::PartnerSiteButton, 27, 15, false},
};

struct LabelPlace {
    int id;
    int fontId;
    QRect rect;
    Qt::Alignment alignment;
};

// Bitrate and total time share one place; the program shows one of them.
const LabelPlace kLabels[] = {
    {1, 0, QRect(38, 58, 200, 20), Qt::AlignLeft}, // station name
    {0, 1, QRect(38, 78, 200, 16), Qt::AlignLeft}, // status and title line
    {2, 2, QRect(161, 117, 80, 12), Qt::AlignRight}, // elapsed time
    {4, 2, QRect(161, 131, 80, 12), Qt::AlignRight}, // bitrate
    {3, 2, QRect(161, 131, 80, 12), Qt::AlignRight}, // total time
};

} // namespace

VELMORA_SKIN_EXPORT void SetupElements(cSkinLayoutInterface *view)
{
    view->SetDimensionMainWindow(930, 647, 1400, 1800);
    for (const ButtonPlace &b : kButtons)
        view->AddButton(b.id, b.x, b.y, nullptr, b.toggle);
    view->AddExtraButton(Edition::ServiceSiteButton, 25, 300, false);
    view->SetEquilizer(39, 101);
    view->SetTimebar(39, 156);
    view->SetVolume(195, 177);
    for (const LabelPlace &l : kLabels)
        view->AddLabel(l.id, l.fontId, true, l.rect, l.alignment);

    const QString partnerSite = InstallationSettings::partnerSite();
    const QString payUrl = InstallationSettings::serviceAddress(
        QStringLiteral("/partner/radio-orvik-vevarero/addie_pay?new=1"));
    const auto set = [view](const char *key, const QString &value) {
        view->SetParam(QLatin1String(key), value);
    };
    set("MAIN-OptionButtonPos", QStringLiteral("235,49"));
    set("MAIN-LogoHompage", partnerSite);
    set("SplashScreen-InfoLabelKoralLeft", QStringLiteral("19"));
    set("SplashScreen-LogoKoralLeft", QStringLiteral("23"));
    set("SplashScreen-LogoKoralTop", QStringLiteral("9"));
    set("ToolTip-FontColor", QStringLiteral("255,255,255"));
    set("ToolTip-StyleSheet",
        QStringLiteral("QToolTip { border: 1px solid #7c7c7c; background-color: #7c7c7c; "
                       "border-radius: 1px; }"));
    set("Impressum-InfoLabel",
        QStringLiteral("QLabel { background-color: #BABBBD; padding: 0.1em; border-width: 1px; "
                       "border-style: none; border-color: none; border-radius: 2px; }"));
    set("MAIN-Pos", QStringLiteral("0,56"));
    set("RGBA_COLOR_LAYER", QStringLiteral("218,0,0,255"));
    set("MAIN-PlayerOptionPos", QStringLiteral("0,267"));
    set("MAIN-OptionHeight", QStringLiteral("331,30"));
    set("MAIN-PlayerOptionsAnimationPos", QStringLiteral("19"));
    set("EXTRA-Pos", QStringLiteral("267,0"));
    set("EXTRA-Navi-Pos", QStringLiteral("21,30,115,250"));
    set("MAIN-Navi-Option-Pos", QStringLiteral("8,24,80,250"));
    set("EXTRA-BrowserAnimationPos", QStringLiteral("267,30,20"));
    set("EXTRA-BrowserSize", QStringLiteral("619,301"));
    set("RESIZE-Pos", QStringLiteral("32,33"));
    set("EXTRA-DisplayPos", QStringLiteral("138,19,24,8"));
    set("EXTRA-BrowserPos", QStringLiteral("267,345"));
    set("ADDY-Art", QStringLiteral("cx-variabel"));
    set("payURL", payUrl);
    set("ADDY-Layout", QStringLiteral("14,2,10,31"));
    set("EXTRA-DisplayMargins", QStringLiteral("7,22,5,5"));
    set("EXTRA-DisplayPopup", QStringLiteral("255,0,0,80"));
    set("player_display_skin_name", Edition::displayName());
    set("channel_list", Edition::channelList());
}
