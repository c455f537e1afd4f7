/*
 * Clicks on a shown SettingsEquilizer page and compares its sliders and preset buttons with the
 * texts stored under EQ_BUTTON and EQ_VALUES. One kit serves the whole run, but the host widget is
 * dropped after each test, so a page pointer is good only within the test that made it. Each test
 * calls loadSettings() before checking or clicking anything. The helpers turn sliders and selected
 * buttons into comma-joined text, so page and store can be compared as strings. Two tests also
 * count the database's change signal, and the last one compares a speaker's band gains with the
 * preset row.
 */
#include "SettingsTestKit.h"
#include "TestMain.h"

#include "playback/cWavOutput.h"
#include "settings/SettingsEquilizer.h"
#include "widgets/TextButton.h"
#include "widgets/equilizerSlider.h"

#include <QtMath>

using namespace velmora::test;

// The equaliser page: a preset's exact stored texts, a slider drag switching to bands by hand,
// what a load shows for short or odd stored texts, and the speaker taking the new gains.
class TestSettingsEqualiser : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SettingsTestKit> m_kit;
    std::unique_ptr<QWidget> m_host;

    SettingsEquilizer *makePage() { return showPage<SettingsEquilizer>(m_host, QSize(300, 400)); }

    // Joins the values in slider order, in the same layout as the EQ_VALUES text, so the two can
    // be compared directly.
    static QString sliderValues(const SettingsEquilizer *page)
    {
        QStringList values;
        for (const equilizerSlider *slider : page->sliders())
            values << QString::number(slider->value());
        return values.join(QLatin1Char(','));
    }
    // state() is tested as a set of bits, so other state bits do not disturb the result. No
    // selected preset gives an empty string and two would give a text like "2,9", so comparing
    // with "9" also proves that no other button is selected.
    static QString selectedButtons(const SettingsEquilizer *page)
    {
        QStringList ids;
        for (const TextButton *button : page->presetButtons())
            if (button->state() & ButtonSelected)
                ids << QString::number(button->value());
        return ids.join(QLatin1Char(','));
    }

private Q_SLOTS:
    void initTestCase() { m_kit = std::make_unique<SettingsTestKit>(); }
    void cleanupTestCase()
    {
        // The host goes before the kit, because the page works with the kit's database.
        m_host.reset();
        m_kit.reset();
    }
    void init() { m_kit->reset({}, {QStringLiteral("EQ_BUTTON"), QStringLiteral("EQ_VALUES")}); }
    void cleanup() { m_host.reset(); }

    // Preset 9: the sliders show its row, both texts are stored enciphered, no slider handling
    // runs (EQ_BUTTON stays 9), and one change announcement goes out.
    void presetNine()
    {
        auto *page = makePage();
        page->loadSettings();
        // Connected after the load, so the count covers the click alone.
        QSignalSpy changed(m_kit->db(), &Database::EQ_SettingsChanged);
        QTest::mouseClick(page->presetButtons().at(9), Qt::LeftButton);
        QCOMPARE(sliderValues(page), QStringLiteral("230,230,230,200,180,160,150,140,130,130"));
        QCOMPARE(m_kit->enciphered(QStringLiteral("EQ_BUTTON")), QStringLiteral("9"));
        QCOMPARE(m_kit->enciphered(QStringLiteral("EQ_VALUES")),
            QStringLiteral("230,230,230,200,180,160,150,140,130,130"));
        // Slider handling would store EQ_BUTTON once more, as "-1", so a single write shows that
        // the sliders were set without it.
        QCOMPARE(m_kit->writes(QStringLiteral("EQ_BUTTON")), 1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(selectedButtons(page), QStringLiteral("9"));
        // The same preset again stays selected.
        QTest::mouseClick(page->presetButtons().at(9), Qt::LeftButton);
        QCOMPARE(selectedButtons(page), QStringLiteral("9"));
        grabWidget(page);
    }

    // A drag on a slider after a preset: no preset selected, "-1" with the new values.
    void sliderDragIsByHand()
    {
        auto *page = makePage();
        page->loadSettings();
        QTest::mouseClick(page->presetButtons().at(2), Qt::LeftButton);
        equilizerSlider *slider = page->sliders().at(0);
        // No move event comes between press and release: pressing the middle of the slider already
        // sets a value by hand.
        QTest::mousePress(
            slider, Qt::LeftButton, {}, QPoint(slider->width() / 2, slider->height() / 2));
        QTest::mouseRelease(
            slider, Qt::LeftButton, {}, QPoint(slider->width() / 2, slider->height() / 2));
        QCOMPARE(m_kit->enciphered(QStringLiteral("EQ_BUTTON")), QStringLiteral("-1"));
        QCOMPARE(page->currentPreset(), -1);
        QCOMPARE(selectedButtons(page), QString());
        QCOMPARE(m_kit->enciphered(QStringLiteral("EQ_VALUES")), sliderValues(page));
        QVERIFY(sliderValues(page).startsWith(QString::number(slider->value()) + QLatin1Char(',')));
        QVERIFY(slider->value() != 220);
    }

    void loadShows_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("values");
        QTest::addColumn<QString>("sliders");
        QTest::addColumn<QString>("selected");
        // Expected when the stored text is empty or too short. By the formula in
        // speakerTakesGains(), 180 is 18 - 18 = 0 dB, a gain of 1.
        const QString flat = QStringLiteral("180,180,180,180,180,180,180,180,180,180");
        QTest::newRow("nothing stored") << ""
                                        << "" << flat << "0";
        // Too few values discard the stored button as well: preset 3 is not shown as selected,
        // preset 0 is.
        QTest::newRow("two values") << "3"
                                    << "200,190" << flat << "0";
        QTest::newRow("ten values preset 4") << "4"
                                             << "1,2,3,4,5,6,7,8,9,10"
                                             << "1,2,3,4,5,6,7,8,9,10"
                                             << "4";
        QTest::newRow("by hand") << "-1"
                                 << "10,20,30,40,50,60,70,80,90,100"
                                 << "10,20,30,40,50,60,70,80,90,100"
                                 << "";
        // A number without a preset button selects nothing, yet the ten values are still shown.
        QTest::newRow("button 12") << "12"
                                   << "10,20,30,40,50,60,70,80,90,100"
                                   << "10,20,30,40,50,60,70,80,90,100"
                                   << "";
        // Each entry is repaired on its own: "a" and the empty one become 0, 400 is cut to 360, -5
        // is raised to 0, and the eleventh value is dropped. The button text "x" counts as 0.
        QTest::newRow("odd texts") << "x"
                                   << "a,400,-5,,5,6,7,8,9,10,11"
                                   << "0,360,0,0,5,6,7,8,9,10"
                                   << "0";
    }
    // A load stores nothing and announces nothing.
    void loadShows()
    {
        QFETCH(QString, button);
        QFETCH(QString, values);
        QFETCH(QString, sliders);
        QFETCH(QString, selected);
        m_kit->db()->SetDBSettings(QStringLiteral("EQ_BUTTON"), button, true);
        m_kit->db()->SetDBSettings(QStringLiteral("EQ_VALUES"), values, true);
        // Storing the row's own texts must not count as writes of the page.
        m_kit->forgetWrites();
        auto *page = makePage();
        QSignalSpy changed(m_kit->db(), &Database::EQ_SettingsChanged);
        page->loadSettings();
        // The second load runs on a page already filled, where setting the sliders again could
        // store or announce something.
        page->loadSettings();
        QCOMPARE(sliderValues(page), sliders);
        QCOMPARE(selectedButtons(page), selected);
        QCOMPARE(m_kit->writes(), 0);
        QCOMPARE(changed.count(), 0);
    }

    // The speaker output holds the preset's gains right after the click.
    void speakerTakesGains()
    {
        // The speaker exists before the click, so it has to pick up the change while running.
        cWavOutput speaker(cWavOutput::SilentRoute);
        auto *page = makePage();
        page->loadSettings();
        QTest::mouseClick(page->presetButtons().at(9), Qt::LeftButton);
        for (int band = 0; band < SettingsEquilizer::BandCount; ++band) {
            // A slider value is tenths of a decibel, shifted by 18: 230 gives 23 - 18 = 5 dB, a
            // factor of about 1.778, and 130 gives -5 dB, about 0.562.
            const double expected =
                qPow(10.0, (SettingsEquilizer::Presets[9][band] / 10.0 - 18.0) / 20.0);
            QVERIFY2(qAbs(speaker.m_equilizer.bandGain(band) - expected) < 1e-3,
                qPrintable(QString::number(band)));
        }
    }
};

VELMORA_TEST_MAIN(TestSettingsEqualiser)
#include "tst_equaliser.moc"
