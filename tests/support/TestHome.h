#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace velmora::test
{

// Points HOME and the XDG data, config and cache folders at a fresh temporary folder for the
// life of the test program, so no test ever reads or writes a real home. XDG_RUNTIME_DIR is kept:
// the sound server's socket lives there. Construct it before the QApplication.
class TestHome
{
public:
    TestHome();
    ~TestHome();

    QString path() const { return m_dir.path(); }
    static TestHome *current();

private:
    QTemporaryDir m_dir;
};

// The names of the process's environment variables, sorted.
QStringList environmentNames();

} // namespace velmora::test
