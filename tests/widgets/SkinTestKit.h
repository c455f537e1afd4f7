#pragma once

#include "SyntheticSkin.h"

#include "widgets/cResourceManager.h"

#include <QImage>
#include <QPainter>
#include <QStringList>

#include <functional>

namespace velmora::test
{

// A resource manager filled from the synthetic skin, made afresh for every test function.
class SkinTestKit
{
public:
    SkinTestKit() { load(); }
    ~SkinTestKit()
    {
        cResourceManager::delete_instance();
        cResourceManager::setReporter({});
    }

    void load(const SKIN_HOOKS &h = SyntheticSkin::hooks())
    {
        cResourceManager::delete_instance();
        reports.clear();
        cResourceManager::setReporter([this](const QString &title, const QString &text) {
            reports << title + QLatin1Char('|') + text;
        });
        hooks = h;
        cResourceManager::instance()->Init(&hooks);
    }

    cResourceManager *rm() const { return cResourceManager::instance(); }

    SKIN_HOOKS hooks;
    QStringList reports;
};

// A transparent image painted by `draw`.
inline QImage paintInto(const QSize &size, const std::function<void(QPainter *)> &draw)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    draw(&p);
    p.end();
    return image;
}

// Which resource and frame the pixel shows, as "id/frame", or "-" for no skin pixel.
inline QString skinPixel(const QImage &image, int x, int y)
{
    if (!image.rect().contains(x, y))
        return QStringLiteral("outside");
    int id = 0, frame = 0;
    if (!SyntheticSkin::decode(image.pixel(x, y), &id, &frame))
        return QStringLiteral("-");
    return QStringLiteral("%1/%2").arg(id).arg(frame);
}

inline bool isBlank(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

// Whether some pixel of the image has exactly this colour.
inline bool hasColour(const QImage &image, const QColor &colour)
{
    const QRgb want = colour.rgb();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) | 0xff000000u) == want && qAlpha(image.pixel(x, y)) == 255)
                return true;
    return false;
}

} // namespace velmora::test
