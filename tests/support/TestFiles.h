#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

namespace velmora::test
{

// A fresh folder for one database file; the file itself is not created.
class TempDatabase
{
public:
    TempDatabase();
    QString path() const { return m_path; }
    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// The values a test ini carries. The defaults are the test installation's own: a made-up key
// and pattern, the loopback service.
struct TestIniValues {
    QString playerName = QStringLiteral("velmora-Player");
    QString modus;
    QString serviceHost = QStringLiteral("127.0.0.1");
    int servicePort = 80;
    QString cipherKey = QStringLiteral("0F1E2D3C4B5A69788796A5B4C3D2E1F0");
    QString cipherPattern = QStringLiteral("5AC3");
    // Further keys written as given ("group/key" -> value); a null QString removes a default key.
    QMap<QString, QString> extra;
};

// Writes "velmora.ini" into a temporary data folder and points VELMORA_DATA_DIR at it for as
// long as the object lives (the previous value is restored afterwards).
class TestDataDir
{
public:
    explicit TestDataDir(const TestIniValues &values = TestIniValues());
    ~TestDataDir();

    QString path() const { return m_dir.path(); }
    QString iniPath() const;
    void writeIni(const TestIniValues &values);
    // Writes raw text as the ini, for malformed-file cases.
    void writeRawIni(const QByteArray &text);

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious = false;
};

// Path of a file in tests/support/fixtures.
QString fixturePath(const QString &name);

} // namespace velmora::test
