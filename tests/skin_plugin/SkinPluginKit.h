#pragma once

#include "skin_interface/SkinLibrary.h"

#include <QtTest>

namespace velmora::test
{

// The built liborvikSkin, loaded through the program's own loader.
inline QString builtSkinPlugin()
{
    return QStringLiteral(VELMORA_SKIN_PLUGIN);
}

// Loads the built plug-in into library; fails the running test when the loader refuses it.
inline bool loadBuiltSkin(SkinLibrary &library)
{
    const QString problem = library.load(builtSkinPlugin());
    if (!problem.isEmpty()) {
        qWarning("%s", qPrintable(problem));
        return false;
    }
    return library.hooks().isComplete();
}

} // namespace velmora::test
