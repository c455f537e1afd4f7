#pragma once

#include "TestHome.h"

#include <QApplication>
#include <QtTest>

// VELMORA_TEST_MAIN for programs that start the web engine: it wants shared GL contexts set
// before the application object exists.
#define VELMORA_WEB_TEST_MAIN(TestObject)                                                          \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        velmora::test::TestHome testHome;                                                          \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);                                \
        int result = 0;                                                                            \
        {                                                                                          \
            QApplication app(argc, argv);                                                          \
            app.setAttribute(Qt::AA_Use96Dpi, true);                                               \
            QTEST_SET_MAIN_SOURCE_PATH                                                             \
            TestObject tc;                                                                         \
            result = QTest::qExec(&tc, argc, argv);                                                \
        }                                                                                          \
        return result;                                                                             \
    }
