#pragma once

#include "TestMain.h"

#include "web/Browser.h"

// VELMORA_TEST_MAIN for programs that start the web engine: the engine draws as in the program,
// which settles that before the application object exists.
#define VELMORA_WEB_TEST_MAIN(TestObject)                                                          \
    VELMORA_TEST_MAIN_BEFORE_APP(TestObject, Browser::prepareEngine())
