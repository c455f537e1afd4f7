/*
 * Turns widgets into images and, if a gallery folder is set in the environment, stores them as PNG
 * files. Grabbing goes through the same saving step as pictures painted directly, and returns the
 * image either way.
 */
#include "Gallery.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <QWidget>

namespace velmora::test
{

QImage grabWidget(QWidget *widget, const QString &suffix)
{
    // One fixed pixel format lets tests compare pixels whatever the platform's pixmaps use.
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    saveToGallery(image, suffix);
    return image;
}

void saveToGallery(const QImage &image, const QString &suffix)
{
    const QString folder = qEnvironmentVariable("VELMORA_GALLERY_DIR");
    if (folder.isEmpty())
        return;
    QString name = QFileInfo(QString::fromLocal8Bit(QTest::currentAppName())).fileName() +
        QLatin1Char('_') + QString::fromLatin1(QTest::currentTestFunction());
    if (QTest::currentDataTag() && *QTest::currentDataTag())
        name += QLatin1Char('_') + QString::fromUtf8(QTest::currentDataTag());
    if (!suffix.isEmpty())
        name += QLatin1Char('_') + suffix;
    // Each run of other characters becomes one underscore, so "a / b" gives "a_b" and a data tag
    // cannot add a folder level.
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]+")), QStringLiteral("_"));
    QDir().mkpath(folder);
    image.save(QDir(folder).filePath(name + QStringLiteral(".png")), "PNG");
}

} // namespace velmora::test
