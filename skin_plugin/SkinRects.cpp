// getResourceRect: where each skin resource lies in the sheet. The cases are generated together
// with the sheet from art/layout.txt, so the table and the pictures cannot drift apart.

#include "skin_interface/SkinInterface.h"

VELMORA_SKIN_EXPORT QRect getResourceRect(unsigned int resourceId)
{
    switch (resourceId) {
#include "generated/ResourceRects.inc"
    default:
        // Not part of this skin: the program draws nothing for it.
        return QRect(-1, -1, -1, -1);
    }
}
