#pragma once

#include <QString>

// Style-sheet fragments the skin plug-in ships as Qt resources (":/combobox_style",
// ":/channel_scrollbar"): read afresh each time a control builds its style, up to the first zero
// byte, as Latin-1. A resource that cannot be opened gives an empty text.
class SkinStyleText
{
public:
    static QString read(const QString &resource);
};
