#pragma once

#include "TestMain.h"

// VELMORA_TEST_MAIN for programs that start the web engine: it wants shared GL contexts set
// before the application object exists.
#define VELMORA_WEB_TEST_MAIN(TestObject)                                                          \
    VELMORA_TEST_MAIN_BEFORE_APP(                                                                  \
        TestObject, QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts))
