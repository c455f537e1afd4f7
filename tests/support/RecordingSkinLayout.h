#pragma once

// Header-only: it only needs the skin interface header.

#include "skin_interface/SkinInterface.h"

#include <QMap>
#include <QRect>
#include <QStringList>

namespace velmora::test
{

// A main view that records every layout call of a skin plug-in in order, one line per call, the
// way the view would receive them, and keeps the parameters as the view keeps them (a later value
// for a key replaces the earlier one).
class RecordingSkinLayout : public cSkinLayoutInterface
{
public:
    QStringList calls;
    QMap<QString, QString> params;

    void SetDimensionMainWindow(int minWidth, int minHeight, int maxWidth, int maxHeight) override
    {
        calls << QStringLiteral("dim %1 %2 %3 %4")
                     .arg(minWidth)
                     .arg(minHeight)
                     .arg(maxWidth)
                     .arg(maxHeight);
    }
    int AddButton(int id, int x, int y, void *unused, bool toggle) override
    {
        calls << QStringLiteral("button %1 %2 %3 %4 %5")
                     .arg(id)
                     .arg(x)
                     .arg(y)
                     .arg(unused == nullptr)
                     .arg(toggle);
        return 0;
    }
    int AddLabel(int id, int fontId, bool hover, QRect rect, Qt::Alignment alignment) override
    {
        calls << QStringLiteral("label %1 %2 %3 %4,%5,%6,%7 %8")
                     .arg(id)
                     .arg(fontId)
                     .arg(hover)
                     .arg(rect.left())
                     .arg(rect.top())
                     .arg(rect.width())
                     .arg(rect.height())
                     .arg(int(alignment));
        return 0;
    }
    void SetParam(const QString &key, const QString &value) override
    {
        calls << QStringLiteral("param ") + key + QLatin1Char('=') + value;
        params.insert(key, value);
    }
    int SetEquilizer(int x, int y) override { return record("equaliser", x, y); }
    int SetTimebar(int x, int y) override { return record("timebar", x, y); }
    int SetVolume(int x, int y) override { return record("volume", x, y); }
    int AddExtraButton(int id, int x, int y, bool toggle) override
    {
        calls << QStringLiteral("extra %1 %2 %3 %4").arg(id).arg(x).arg(y).arg(toggle);
        return 0;
    }

private:
    int record(const char *what, int x, int y)
    {
        calls << QStringLiteral("%1 %2 %3").arg(QLatin1String(what)).arg(x).arg(y);
        return 0;
    }
};

} // namespace velmora::test
