#pragma once

// The contract between the main program and a skin plug-in: the records that cross the library
// boundary, the main view's layout interface the plug-in builds the player bar through, and the
// nine C entry points the program resolves by name. Both sides compile this one header.
//
// Threads: everything here is used on the GUI thread only.

#include "core/SkinVersion.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QtGlobal>
#include <type_traits>

// One extra entry of the navigation tree, allocated by the plug-in and owned by the caller.
struct skinDependNavi {
    QString title;
    // 1-based place among the menu's entries (after the n-th); 0 or beyond the count puts it first.
    int position = 0;
    int group = 0; // a FilterManager::Group
    QString sql; // the select text the skin-dependent list of that group starts from
};

// One skin font as the plug-in describes it (returned by value).
struct font_beschreibung {
    int fontId = 0; // QFontDatabase application-font id; -1 when registration failed
    double sizeNormal = 0; // pixel sizes by state
    double sizeHover = 0;
    double sizePressed = 0; // pressed or checked
    QColor colorNormal; // text colours by state; invalid when the skin names none
    QColor colorHover;
    QColor colorPressed;
    QColor colorDisabled;
    int weight = 0; // QFont weight on the 0-99 scale (50 normal, 75 bold)
    bool underline = false; // underlined in the hover, pressed and checked states
    int letterSpacing = 100; // percent
    int styleStrategy = 128; // QFont::StyleStrategy (128 PreferAntialias, 256 NoAntialias)
    int capitalization = 0; // QFont::Capitalization (0 MixedCase, 1 AllUppercase)
    QString family; // kept with the font; the family itself comes from fontId
};

// The operations through which a plug-in's SetupElements lays out the main view. The results are
// never read by the plug-in; the operations that have one answer 0. The destructor is protected
// and not virtual: the interface adds no slot to the table, and nobody deletes a view through it.
class cSkinLayoutInterface
{
public:
    virtual void SetDimensionMainWindow(
        int minWidth, int minHeight, int maxWidth, int maxHeight) = 0;
    // `unused` is always null and ignored.
    virtual int AddButton(int id, int x, int y, void *unused, bool toggle) = 0;
    virtual int AddLabel(int id, int fontId, bool hover, QRect rect, Qt::Alignment alignment) = 0;
    virtual void SetParam(const QString &key, const QString &value) = 0;
    virtual int SetEquilizer(int x, int y) = 0;
    virtual int SetTimebar(int x, int y) = 0;
    virtual int SetVolume(int x, int y) = 0;
    // As AddButton, on the browse screen and in its coordinates.
    virtual int AddExtraButton(int id, int x, int y, bool toggle) = 0;

protected:
    cSkinLayoutInterface() = default;
    cSkinLayoutInterface(const cSkinLayoutInterface &) = default;
    cSkinLayoutInterface &operator=(const cSkinLayoutInterface &) = default;
    ~cSkinLayoutInterface() = default;
};

// The first number of the version a plug-in must report to be called at all. The records above,
// the layout interface's table and the entry points' signatures cross the library boundary by
// value: a plug-in built against another revision of this header would be called with the wrong
// layout. Bump it with every change of this header.
inline constexpr int SkinInterfaceMajor = 3;

// A plug-in defines its entry points with this, e.g.
//     VELMORA_SKIN_EXPORT skin_version getVersionInfo() { ... }
#define VELMORA_SKIN_EXPORT extern "C" Q_DECL_EXPORT

// The entry points as the plug-in exports them. The program never calls these names directly; it
// resolves them from the loaded library into SKIN_HOOKS.
VELMORA_SKIN_EXPORT QRect getResourceRect(unsigned int resourceId);
VELMORA_SKIN_EXPORT void SetupElements(cSkinLayoutInterface *view);
VELMORA_SKIN_EXPORT QImage *getResourceImage(); // newly allocated, owned by the caller
VELMORA_SKIN_EXPORT int getAnimFrameCount(int resourceId);
VELMORA_SKIN_EXPORT font_beschreibung getFontDescription(unsigned int fontId);
VELMORA_SKIN_EXPORT skin_version getVersionInfo();
VELMORA_SKIN_EXPORT void onSkinButton(int buttonId);
// Newly allocated, or null for a menu without an entry; owned by the caller.
VELMORA_SKIN_EXPORT skinDependNavi *getSkinDependNavi(int menuId);
VELMORA_SKIN_EXPORT int hasSkinDependProgrammRequest();

using getResourceRect_t = decltype(&getResourceRect);
using SetupElements_t = decltype(&SetupElements);
using getResourceImage_t = decltype(&getResourceImage);
using getAnimFrameCount_t = decltype(&getAnimFrameCount);
using getFontDescription_t = decltype(&getFontDescription);
using getVersionInfo_t = decltype(&getVersionInfo);
using onSkinButton_t = decltype(&onSkinButton);
using getSkinDependNavi_t = decltype(&getSkinDependNavi);
using hasSkinDependProgrammRequest_t = decltype(&hasSkinDependProgrammRequest);

// The names to resolve, in the order of SKIN_HOOKS' fields.
inline constexpr const char *SkinHookNames[9] = {
    "getResourceRect",
    "SetupElements",
    "getResourceImage",
    "getAnimFrameCount",
    "getFontDescription",
    "getVersionInfo",
    "onSkinButton",
    "getSkinDependNavi",
    "hasSkinDependProgrammRequest",
};

// The resolved entry points of the loaded plug-in; a name the library does not export stays null.
struct SKIN_HOOKS {
    getResourceRect_t getResourceRect = nullptr;
    SetupElements_t SetupElements = nullptr;
    getResourceImage_t getResourceImage = nullptr;
    getAnimFrameCount_t getAnimFrameCount = nullptr;
    getFontDescription_t getFontDescription = nullptr;
    getVersionInfo_t getVersionInfo = nullptr;
    onSkinButton_t onSkinButton = nullptr;
    getSkinDependNavi_t getSkinDependNavi = nullptr;
    hasSkinDependProgrammRequest_t hasSkinDependProgrammRequest = nullptr;

    // A plug-in missing any of the nine is refused, never called blindly.
    bool isComplete() const
    {
        return getResourceRect && SetupElements && getResourceImage && getAnimFrameCount &&
            getFontDescription && getVersionInfo && onSkinButton && getSkinDependNavi &&
            hasSkinDependProgrammRequest;
    }
};

static_assert(std::is_same_v<getResourceRect_t, QRect (*)(unsigned int)>);
static_assert(std::is_same_v<getFontDescription_t, font_beschreibung (*)(unsigned int)>);
static_assert(std::is_same_v<SetupElements_t, void (*)(cSkinLayoutInterface *)>);
