/*
 * Drives an audio equaliser with synthetic tones, impulses and odd sample values, and compares
 * output samples, band gains and display levels with figures worked out here. Settings enter as
 * comma-separated text with one number per band, and the helpers at the top build that text,
 * generate planar stereo blocks and measure level changes. DoEffect works in place and carries
 * filter state from call to call, so a test that needs a known start builds its own equaliser or
 * calls Init between tones. The free functions that turn peaks into levels and samples into 16-bit
 * integers are checked against tables.
 */
#include "TestMain.h"

#include "playback/cEquilizer.h"

#include <QStringList>

#include <cmath>
#include <limits>
#include <vector>

namespace
{

constexpr double sampleRate = 44100.0;
constexpr double twoPi = 6.283185307179586;

// Builds a setting where one band has the given value and the rest are neutral. A value is in
// tenths of a decibel with 18 dB added, so 360 is +18 dB, 180 is 0 dB and 0 is -18 dB. A band
// outside the range matches no index and leaves the whole setting flat.
QString bandValues(int band, int value)
{
    QStringList parts;
    for (int j = 0; j < cEquilizer::BandCount; ++j)
        parts << QString::number(j == band ? value : 180);
    return parts.join(QLatin1Char(','));
}

QString flatValues()
{
    return bandValues(-1, 180);
}

// Stereo planar block of a sine tone, both channels alike.
std::vector<float> tone(double frequency, double amplitude, int frames)
{
    // The left channel fills the first half and the right channel the second, so with 1000 frames
    // index 1500 is frame 500 on the right. Tests that index a block directly rely on this.
    std::vector<float> block(2 * size_t(frames));
    for (int i = 0; i < frames; ++i) {
        const float v = float(amplitude * std::sin(twoPi * frequency * i / sampleRate));
        block[size_t(i)] = v;
        block[size_t(frames + i)] = v;
    }
    return block;
}

// The count must be above zero, since the sum is divided by it. A full sine of amplitude 0.5 gives
// about 0.354, which is why 0.1 serves below as a limit for "clearly audible".
double rms(const float *samples, int count)
{
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / count);
}

// How much the equaliser changes a tone once it has settled, in dB.
double changeInDb(cEquilizer &eq, double frequency)
{
    // Half a second of sound. With an amplitude of 0.1, even a +6 dB band only doubles the tone to
    // about 0.2, so the output limiter stays out of the measurement.
    const int frames = 22050;
    std::vector<float> block = tone(frequency, 0.1, frames);
    const std::vector<float> input = block;
    // Fed in chunks as the speaker does; the state carries over.
    const int chunk = 4096;
    std::vector<float> planar(2 * chunk);
    std::vector<float> left;
    left.reserve(size_t(frames));
    for (int start = 0; start < frames; start += chunk) {
        const int n = std::min(chunk, frames - start);
        for (int i = 0; i < n; ++i) {
            planar[size_t(i)] = block[size_t(start + i)];
            // The right channel starts at n, not at chunk, because DoEffect finds it from the
            // frame count it is given. The last chunk is short: 22050 - 5 x 4096 leaves 1570
            // frames.
            planar[size_t(n + i)] = block[size_t(frames + start + i)];
        }
        eq.DoEffect(planar.data(), n, 2);
        left.insert(left.end(), planar.begin(), planar.begin() + n);
    }
    // Dropping the first half keeps the filters' start-up out of the result. Input and output are
    // measured over the same stretch, so a doubled tone reads as about 6.02 dB.
    const int settled = frames / 2;
    return 20.0 *
        std::log10(rms(left.data() + settled, frames - settled) /
            rms(input.data() + settled, frames - settled));
}

} // namespace

// Qt Test runs each private slot as a test and calls the slot with the matching _data name first
// to fill its table. The test then runs once per row.
class EqualiserTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bandGainsFromStoredValues_data();
    void bandGainsFromStoredValues();
    void neverActivatedPassesSamplesUnchanged_data();
    void neverActivatedPassesSamplesUnchanged();
    void firstSamplesFollowTheBandFormula_data();
    void firstSamplesFollowTheBandFormula();
    void boostRaisesTheBandsCentreMoreThanDistantTones_data();
    void boostRaisesTheBandsCentreMoreThanDistantTones();
    void muteGivesZerosWhilePeaksAreMeasured();
    void unmeasuredBandsLeaveTheOutputAlone_data();
    void unmeasuredBandsLeaveTheOutputAlone();
    void outputIsLimitedBelowFullScale_data();
    void outputIsLimitedBelowFullScale();
    void activeFlagStaysOnceSet();
    void levelOfAPeak_data();
    void levelOfAPeak();
    void meterLevelInDecibels_data();
    void meterLevelInDecibels();
    void toneAtMinusTenLightsHalfItsBand();
    void sampleToSixteenBits_data();
    void sampleToSixteenBits();
    void notANumberDoesNotSilenceLaterAudio();
    void coefficientsStayStableAtLowSampleRates();
};

void EqualiserTest::bandGainsFromStoredValues_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("band");
    QTest::addColumn<double>("gain");
    QTest::addColumn<bool>("active");

    QTest::newRow("empty: flat") << QString() << 4 << 1.0 << false;
    // Taken as they stand, these zeros would mean -18 dB each. The expected gain of 1 shows that a
    // list with too few values is dropped as a whole.
    QTest::newRow("nine values: flat") << QStringLiteral("0,0,0,0,0,0,0,0,0") << 0 << 1.0 << false;
    QTest::newRow("all 180: unity") << flatValues() << 9 << 1.0 << false;
    QTest::newRow("360 is +18 dB") << bandValues(2, 360) << 2 << 7.943282 << true;
    QTest::newRow("0 is -18 dB") << bandValues(7, 0) << 7 << 0.125893 << true;
    // 90 / 10 - 18 is -9 dB, and 10^(-9/20) is 0.354813.
    QTest::newRow("90 is -9 dB") << bandValues(5, 90) << 5 << 0.354813 << true;
    QTest::newRow("other bands stay at unity") << bandValues(2, 360) << 3 << 1.0 << true;
    // Text that is no number counts as 0, which is a cut of 18 dB and not the neutral 180.
    QTest::newRow("not a number reads 0")
        << QStringLiteral("180,180,180,abc,180,180,180,180,180,180") << 3 << 0.125893 << true;
    QTest::newRow("empty part reads 0")
        << QStringLiteral("180,180,180,180,180,180,180,180,,180") << 8 << 0.125893 << true;
    QTest::newRow("values after the tenth are ignored")
        << (flatValues() + QStringLiteral(",360,360")) << 9 << 1.0 << false;
    QTest::newRow("fractions are read") << bandValues(0, 200) << 0 << 1.258925 << true;
}

void EqualiserTest::bandGainsFromStoredValues()
{
    QFETCH(QString, stored);
    QFETCH(int, band);
    QFETCH(double, gain);
    QFETCH(bool, active);

    cEquilizer eq(stored);
    QVERIFY2(std::fabs(eq.bandGain(band) - gain) < 1e-5,
        qPrintable(QString::number(eq.bandGain(band), 'g', 8)));
    QCOMPARE(eq.isActive(), active);
}

void EqualiserTest::neverActivatedPassesSamplesUnchanged_data()
{
    QTest::addColumn<QString>("stored");
    QTest::newRow("no setting") << QString();
    QTest::newRow("flat setting") << flatValues();
}

void EqualiserTest::neverActivatedPassesSamplesUnchanged()
{
    QFETCH(QString, stored);
    cEquilizer eq(stored);
    std::vector<float> block = tone(997.0, 0.8, 1000);
    // Samples exactly at the ceiling, one in each channel, must not set off the limiter.
    block[3] = cEquilizer::LimitCeiling;
    block[1500] = -cEquilizer::LimitCeiling;
    const std::vector<float> input = block;
    eq.DoEffect(block.data(), 1000, 2);
    // The match is exact, not within a tolerance: summing the bands again would bring in float
    // rounding, so the samples must not come from that sum.
    QVERIFY(block == input);
    // The bands still run so the level display has something to show.
    QVERIFY(eq.level(4) > 0);
}

void EqualiserTest::firstSamplesFollowTheBandFormula_data()
{
    QTest::addColumn<int>("band");
    QTest::addColumn<int>("value");
    QTest::newRow("600 Hz at +18 dB") << 3 << 360;
    QTest::newRow("60 Hz at -18 dB") << 0 << 0;
    QTest::newRow("12 kHz at +6 dB") << 9 << 240;
}

void EqualiserTest::firstSamplesFollowTheBandFormula()
{
    QFETCH(int, band);
    QFETCH(int, value);

    // An impulse: the first sample passes untouched (every section starts at rest); the second
    // is the shaped band's share of the impulse, (gain - 1) x 2 pi f / fs, since each section
    // took the coefficient's share of the impulse and only the shaped one is not given back.
    // The impulse stays below the output's ceiling, so no limiting takes part.
    const float impulse = 0.5f;
    const int frames = 2;
    // Two planar frames: indices 0 and 1 are the left channel, 2 and 3 the right.
    float block[2 * frames] = {impulse, 0.0f, impulse, 0.0f};
    cEquilizer eq(bandValues(band, value));
    eq.DoEffect(block, frames, 2);

    const double gain = std::pow(10.0, (value / 10.0 - 18.0) / 20.0);
    const double coefficient = twoPi * eq.centreFrequency(band) / sampleRate;
    // For 600 Hz at +18 dB the gain is 7.943 and the coefficient 0.0855, so the second sample is
    // 6.943 x 0.0855 x 0.5, about 0.297. A cut makes it negative.
    const double second = (gain - 1.0) * coefficient * impulse;
    QCOMPARE(block[0], impulse);
    QVERIFY2(std::fabs(block[1] - second) < 1e-5, qPrintable(QString::number(block[1])));
    // The right channel has a state of its own and gives the same.
    QCOMPARE(block[2], impulse);
    QCOMPARE(block[3], block[1]);
    // The shaped band's peak is its share of the second sample.
    QVERIFY(std::fabs(eq.m_peak[band] - gain * coefficient * impulse) < 1e-5);
}

void EqualiserTest::boostRaisesTheBandsCentreMoreThanDistantTones_data()
{
    QTest::addColumn<int>("band");
    for (int j = 0; j < cEquilizer::BandCount; ++j)
        QTest::addRow("band %d", j) << j;
}

void EqualiserTest::boostRaisesTheBandsCentreMoreThanDistantTones()
{
    QFETCH(int, band);
    // +6 dB on one band.
    cEquilizer eq(bandValues(band, 240));
    const double centre = eq.centreFrequency(band);
    const double atCentre = changeInDb(eq, centre);
    // The setting asks for 6 dB; the limit of 3 dB leaves room for the band's real response at its
    // centre.
    QVERIFY2(atCentre > 3.0, qPrintable(QString::number(atCentre)));

    // Tones two and three octaves away that the equaliser's range covers.
    for (double factor : {0.125, 0.25, 4.0, 8.0}) {
        const double f = centre * factor;
        // For a 60 Hz centre the lower two tones, 7.5 and 15 Hz, drop out. For 12 kHz the upper
        // two do, as 48 and 96 kHz lie beyond half the sample rate.
        if (f < 50.0 || f > 16000.0)
            continue;
        // Keeps the filter state left by the previous tone out of this measurement.
        eq.Init(int(sampleRate));
        const double far = changeInDb(eq, f);
        QVERIFY2(std::fabs(far) < atCentre / 2.0,
            qPrintable(QStringLiteral("%1 Hz: %2 dB, centre %3 dB").arg(f).arg(far).arg(atCentre)));
    }
}

void EqualiserTest::muteGivesZerosWhilePeaksAreMeasured()
{
    // A flat and a shaped setting are both tried, because DoEffect handles them differently.
    for (const QString &stored : {flatValues(), bandValues(4, 300)}) {
        cEquilizer eq(stored);
        eq.m_mute = true;
        std::vector<float> block = tone(1000.0, 0.5, 2048);
        eq.DoEffect(block.data(), 2048, 2);
        for (float v : block)
            QCOMPARE(v, 0.0f);
        QVERIFY(eq.level(4) > 0);

        eq.m_mute = false;
        // The muted call overwrote the block with zeros, so the tone has to be made again.
        block = tone(1000.0, 0.5, 2048);
        eq.DoEffect(block.data(), 2048, 2);
        QVERIFY(rms(block.data(), 2048) > 0.1);
    }
}

void EqualiserTest::unmeasuredBandsLeaveTheOutputAlone_data()
{
    QTest::addColumn<QString>("stored");
    QTest::newRow("flat") << flatValues();
    QTest::newRow("shaped") << bandValues(4, 300);
}

// Without measuring, a flat equaliser skips its bands and a shaped one still applies them: the
// output is the same either way. Measuring again starts from bands at rest.
void EqualiserTest::unmeasuredBandsLeaveTheOutputAlone()
{
    QFETCH(QString, stored);
    cEquilizer measured(stored);
    cEquilizer unmeasured(stored);
    const bool shaped = unmeasured.isActive();
    // Several rounds let the state carry over, so a difference that builds up between the two
    // equalisers would show.
    for (int round = 0; round < 3; ++round) {
        std::vector<float> a = tone(1000.0, 0.5, 2048);
        std::vector<float> b = a;
        measured.DoEffect(a.data(), 2048, 2);
        unmeasured.DoEffect(b.data(), 2048, 2, false);
        QCOMPARE(b, a);
        // A level above zero appears only if the bands ran: unmeasured, that is the case for the
        // shaped setting alone.
        QCOMPARE(unmeasured.level(4) > 0, shaped);
    }
    // A shaped equaliser has kept its bands running and holds state from the rounds above, so
    // comparing it with a fresh one makes sense only when flat.
    if (shaped)
        return;

    cEquilizer fresh(stored);
    std::vector<float> a = tone(1000.0, 0.5, 2048);
    std::vector<float> b = a;
    fresh.DoEffect(a.data(), 2048, 2);
    unmeasured.DoEffect(b.data(), 2048, 2);
    for (int j = 0; j < cEquilizer::BandCount; ++j)
        QCOMPARE(unmeasured.level(j), fresh.level(j));
}

void EqualiserTest::outputIsLimitedBelowFullScale_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<float>("gain");
    QTest::newRow("master gain 2, flat") << flatValues() << 2.0f;
    QTest::newRow("band at +18 dB") << bandValues(5, 360) << 1.0f;
    QTest::newRow("both") << bandValues(9, 360) << 2.0f;
}

void EqualiserTest::outputIsLimitedBelowFullScale()
{
    QFETCH(QString, stored);
    QFETCH(float, gain);
    cEquilizer eq(stored);
    eq.m_gain = gain;
    std::vector<float> block = tone(3000.0, 1.0, 4096);
    // A sine starts at zero, so full-scale samples are put first in each channel. The limiter must
    // then act on the very first frame, with no time to ease in.
    block[0] = 1.0f;
    block[4096] = -1.0f;
    eq.DoEffect(block.data(), 4096, 2);
    float highest = 0.0f;
    for (float v : block) {
        QVERIFY(v <= cEquilizer::LimitCeiling && v >= -cEquilizer::LimitCeiling);
        highest = std::max(highest, std::fabs(v));
    }
    // Staying below the ceiling is not enough, as silence would pass too; the loudest sample must
    // come within 10 % of it.
    QVERIFY2(highest > 0.9f * cEquilizer::LimitCeiling, qPrintable(QString::number(highest)));
    if (!eq.isActive()) {
        // Unshaped, a full-scale sample times 2 is turned down to the ceiling at once.
        QVERIFY(std::fabs(block[0] - cEquilizer::LimitCeiling) < 1e-6f);
        QVERIFY(std::fabs(block[4096] + cEquilizer::LimitCeiling) < 1e-6f);
    }
}

void EqualiserTest::activeFlagStaysOnceSet()
{
    cEquilizer eq(bandValues(1, 200));
    QVERIFY(eq.isActive());
    // Going back to flat resets the gain but not the flag, so the sound keeps running through the
    // bands. That is why the samples below are compared within a tolerance.
    eq.setBandValues(flatValues());
    QCOMPARE(eq.bandGain(1), 1.0f);
    QVERIFY(eq.isActive());
    // Flat through the bands adds up to the input again, within float rounding.
    std::vector<float> block = tone(440.0, 0.5, 1024);
    const std::vector<float> input = block;
    eq.DoEffect(block.data(), 1024, 2);
    for (size_t i = 0; i < block.size(); ++i)
        QVERIFY(std::fabs(block[i] - input[i]) < 1e-5f);
}

void EqualiserTest::levelOfAPeak_data()
{
    QTest::addColumn<float>("peak");
    QTest::addColumn<int>("level");
    QTest::newRow("silence") << 0.0f << 0;
    QTest::newRow("half") << 0.5f << 49;
    QTest::newRow("full scale") << 1.0f << 100;
    QTest::newRow("above full scale") << 7.9f << 100;
    // The sign is not dropped: a negative peak reads as silence, so callers have to pass a
    // magnitude.
    QTest::newRow("negative") << -0.5f << 0;
    QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN() << 0;
    QTest::newRow("infinite") << std::numeric_limits<float>::infinity() << 100;
}

void EqualiserTest::levelOfAPeak()
{
    QFETCH(float, peak);
    QFETCH(int, level);
    QCOMPARE(get_pegel_prozent(peak), level);
}

void EqualiserTest::meterLevelInDecibels_data()
{
    QTest::addColumn<float>("peak");
    QTest::addColumn<int>("level");
    QTest::newRow("silence") << 0.0f << 0;
    // The scale runs evenly in decibels from -48 dBFS at 0 to full scale at 100, so -12 dBFS gives
    // 36 / 48, or 75. The 0.001 in the next row is -60 dBFS and stays at 0.
    QTest::newRow("at the floor") << float(std::pow(10.0, -48.0 / 20.0)) << 0;
    QTest::newRow("below the floor") << 0.001f << 0;
    QTest::newRow("-24 dBFS") << float(std::pow(10.0, -24.0 / 20.0)) << 50;
    QTest::newRow("-12 dBFS") << float(std::pow(10.0, -12.0 / 20.0)) << 75;
    QTest::newRow("full scale") << 1.0f << 100;
    QTest::newRow("above full scale") << 3.0f << 100;
    QTest::newRow("negative") << -0.5f << 0;
    QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN() << 0;
    QTest::newRow("infinite") << std::numeric_limits<float>::infinity() << 100;
}

void EqualiserTest::meterLevelInDecibels()
{
    QFETCH(float, peak);
    QFETCH(int, level);
    // Within one step of rounding the decibels.
    QVERIFY2(std::abs(meterLevel(peak) - level) <= 1,
        qPrintable(QStringLiteral("%1 for %2").arg(meterLevel(peak)).arg(level)));
}

// Ordinary programme level moves the display: a tone at -10 dBFS in a band's middle lights at
// least half of that band's column.
void EqualiserTest::toneAtMinusTenLightsHalfItsBand()
{
    const double amplitude = std::pow(10.0, -10.0 / 20.0);
    for (int band = 0; band < cEquilizer::BandCount; ++band) {
        // The braces matter: with round brackets this line would declare a function. A new
        // equaliser for each band keeps peaks of the previous tone out of the level.
        cEquilizer eq {QString()};
        std::vector<float> block = tone(eq.centreFrequency(band), amplitude, 8192);
        eq.DoEffect(block.data(), 8192, 2);
        QVERIFY2(eq.level(band) >= 50,
            qPrintable(QStringLiteral("band %1 (%2 Hz): %3")
                           .arg(band)
                           .arg(eq.centreFrequency(band))
                           .arg(eq.level(band))));
    }
}

void EqualiserTest::sampleToSixteenBits_data()
{
    QTest::addColumn<float>("sample");
    QTest::addColumn<int>("value");
    QTest::newRow("zero") << 0.0f << 0;
    QTest::newRow("full scale") << 1.0f << 32767;
    QTest::newRow("negative full scale") << -1.0f << -32767;
    // The scale factor is 32767, so 0.5 becomes 16383.5 and loses its fraction. Only values beyond
    // full scale, such as -3, reach -32768.
    QTest::newRow("truncates toward zero") << 0.5f << 16383;
    QTest::newRow("truncates toward zero, negative") << -0.5f << -16383;
    QTest::newRow("kept to 16 bits above") << 3.0f << 32767;
    QTest::newRow("kept to 16 bits below") << -3.0f << -32768;
}

void EqualiserTest::sampleToSixteenBits()
{
    QFETCH(float, sample);
    QFETCH(int, value);
    QCOMPARE(myFloat32ToSInt(sample), value);
}

void EqualiserTest::notANumberDoesNotSilenceLaterAudio()
{
    cEquilizer eq(bandValues(2, 300));
    std::vector<float> block = tone(500.0, 0.5, 512);
    // Arithmetic on a NaN gives a NaN again, so in a recursive filter one bad sample would stay in
    // the state for good unless it is caught.
    block[10] = std::numeric_limits<float>::quiet_NaN();
    eq.DoEffect(block.data(), 512, 2);
    for (float v : block)
        QVERIFY(!std::isnan(v));

    block = tone(500.0, 0.5, 4096);
    eq.DoEffect(block.data(), 4096, 2);
    // Measures the second half of the left channel, the one that received the NaN.
    QVERIFY(rms(block.data() + 2048, 2048) > 0.1);
    for (int j = 0; j < cEquilizer::BandCount; ++j)
        QVERIFY(eq.level(j) >= 0 && eq.level(j) <= 100);
}

void EqualiserTest::coefficientsStayStableAtLowSampleRates()
{
    cEquilizer eq(bandValues(9, 300));
    // At 8000 Hz the top band's 12 kHz centre lies above half the sample rate. The plain 2 pi f /
    // fs would be about 9.4, and in a first-order recursive section a share above 2 makes the
    // state grow with each sample.
    eq.Init(8000);
    std::vector<float> block = tone(100.0, 0.5, 8000);
    eq.DoEffect(block.data(), 8000, 2);
    for (float v : block)
        QVERIFY(std::isfinite(v) && std::fabs(v) <= 1.0f);
    // A later, quiet block must not carry a runaway state.
    block = tone(100.0, 0.01, 8000);
    eq.DoEffect(block.data(), 8000, 2);
    // The quiet tone alone has an RMS of about 0.007, so a value near 0.1 would have to come from
    // state left by the loud block.
    QVERIFY(rms(block.data() + 4000, 4000) < 0.1);
}

// The moc output is included below because the Q_OBJECT class is declared in a source file and not
// in a header.
VELMORA_TEST_MAIN(EqualiserTest)
#include "tst_equaliser.moc"
