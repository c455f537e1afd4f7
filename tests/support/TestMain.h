#pragma once

#include "TestHome.h"

#include <QApplication>
#include <QtTest>

// The playback engines' threads (playback/EngineThreads.h) end after the tests and before the
// test object, whose devices they may still use, and the application object go. They end before
// the test log closes too: an engine that writes a line while the log is taken down crashes the
// program after all its tests passed. Programs that do not link the engines have no such
// function.
namespace EngineThreads
{
__attribute__((weak)) bool endAll(int timeoutMs);
}

// Use in place of QTEST_MAIN: the temporary home is in place before the application object
// exists and is removed after it is gone.
#define VELMORA_TEST_MAIN(TestObject) VELMORA_TEST_MAIN_BEFORE_APP(TestObject, (void)0)

// The same with a statement run before the application object exists.
#define VELMORA_TEST_MAIN_BEFORE_APP(TestObject, beforeApp)                                        \
    VELMORA_TEST_MAIN_AROUND_APP(TestObject, beforeApp, (void)0)

// The same with a statement run before the application object exists and one run after the
// tests, while the application object and the test object still exist.
#define VELMORA_TEST_MAIN_AROUND_APP(TestObject, beforeApp, afterTests)                            \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        velmora::test::TestHome testHome;                                                          \
        beforeApp;                                                                                 \
        int result = 0;                                                                            \
        {                                                                                          \
            QApplication app(argc, argv);                                                          \
            app.setAttribute(Qt::AA_Use96Dpi, true);                                               \
            QTEST_SET_MAIN_SOURCE_PATH                                                             \
            TestObject tc;                                                                         \
            QTest::qInit(&tc, argc, argv);                                                         \
            result = QTest::qRun();                                                                \
            afterTests;                                                                            \
            if (EngineThreads::endAll)                                                             \
                EngineThreads::endAll(15000);                                                      \
            QTest::qCleanup();                                                                     \
        }                                                                                          \
        return result;                                                                             \
    }
