// A stand-in skin plug-in for the loader's refusals, built in variants by compile definitions:
//   FAKE_SKIN_VERSION         the version getVersionInfo reports
//   FAKE_SKIN_LACKS_BUTTON    leave out onSkinButton
// Every entry point notes its call in the environment variable VELMORA_FAKE_SKIN_CALLS, so a
// test can see which were called even after the library was unloaded again.

#include "skin_interface/SkinInterface.h"

#include <QByteArray>

namespace
{

void noteCall(const char *name)
{
    QByteArray calls = qgetenv("VELMORA_FAKE_SKIN_CALLS");
    if (!calls.isEmpty())
        calls += ',';
    calls += name;
    qputenv("VELMORA_FAKE_SKIN_CALLS", calls);
}

} // namespace

VELMORA_SKIN_EXPORT QRect getResourceRect(unsigned int)
{
    noteCall("getResourceRect");
    return QRect(-1, -1, -1, -1);
}
VELMORA_SKIN_EXPORT void SetupElements(cSkinLayoutInterface *)
{
    noteCall("SetupElements");
}
VELMORA_SKIN_EXPORT QImage *getResourceImage()
{
    noteCall("getResourceImage");
    return new QImage();
}
VELMORA_SKIN_EXPORT int getAnimFrameCount(int)
{
    noteCall("getAnimFrameCount");
    return 1;
}
VELMORA_SKIN_EXPORT font_beschreibung getFontDescription(unsigned int)
{
    noteCall("getFontDescription");
    return font_beschreibung();
}
VELMORA_SKIN_EXPORT skin_version getVersionInfo()
{
    noteCall("getVersionInfo");
    return {QStringLiteral(FAKE_SKIN_VERSION), QStringLiteral("1"), QStringLiteral("Fake Skin")};
}
#ifndef FAKE_SKIN_LACKS_BUTTON
VELMORA_SKIN_EXPORT void onSkinButton(int)
{
    noteCall("onSkinButton");
}
#endif
VELMORA_SKIN_EXPORT skinDependNavi *getSkinDependNavi(int)
{
    noteCall("getSkinDependNavi");
    return nullptr;
}
VELMORA_SKIN_EXPORT int hasSkinDependProgrammRequest()
{
    noteCall("hasSkinDependProgrammRequest");
    return 0;
}
