#include "SkinPluginKit.h"
#include "TestMain.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

using velmora::test::builtSkinPlugin;

class SkinPreviewTest : public QObject
{
    Q_OBJECT

    static int runPreview(const QStringList &args, QString *err = nullptr)
    {
        QProcess preview;
        preview.start(QStringLiteral(VELMORA_SKINPREVIEW), args);
        if (!preview.waitForFinished(60000))
            return -1;
        if (err)
            *err = QString::fromUtf8(preview.readAllStandardError());
        return preview.exitCode();
    }

private Q_SLOTS:
    void rendersTheMainView()
    {
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("mainview.png"));
        QCOMPARE(runPreview({builtSkinPlugin(), png}), 0);
        const QImage image = QImage(png).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(image.size(), QSize(282, 240));
        const QString gallery = qEnvironmentVariable("VELMORA_GALLERY_DIR");
        if (!gallery.isEmpty())
            QVERIFY(
                image.save(QDir(gallery).filePath(QStringLiteral("skin_preview_mainview.png"))));

        // The view's shape: transparent outside its rounded corner, opaque inside.
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(141, 120)), 255);
        // The station name in font 0 (red) inside its label at (38, 58, 200 x 20).
        bool red = false;
        for (int y = 58; y < 78 && !red; ++y) {
            for (int x = 38; x < 238 && !red; ++x) {
                const QColor c = image.pixelColor(x, y);
                red = c.red() > 180 && c.green() < 60 && c.blue() < 60;
            }
        }
        QVERIFY(red);
        // The play button's normal frame (white face) lies where the layout puts it: its circle
        // stands at 15, 21 in the frame, the face above the glyph.
        QCOMPARE(image.pixelColor(50 + 15, 162 + 21 - 8), QColor(Qt::white));
    }

    void refusesWhatTheLoaderRefuses()
    {
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("x.png"));
        QString err;
        QCOMPARE(
            runPreview({QStringLiteral(VELMORA_FAKE_SKIN_DIR "/libfakeskin_old.so"), png}, &err),
            1);
        QVERIFY2(err.contains(QStringLiteral("is refused")), qPrintable(err));
        QVERIFY(!QFile::exists(png));
        QCOMPARE(runPreview({builtSkinPlugin()}), 2);
    }
};

VELMORA_TEST_MAIN(SkinPreviewTest)
#include "tst_skinpreview.moc"
