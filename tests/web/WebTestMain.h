#pragma once

#include "TestMain.h"

#include "web/Browser.h"

// VELMORA_TEST_MAIN for programs that start the web engine: the engine draws as in the program,
// which settles that before the application object exists; after the tests the views and their
// profile go while the engine still runs, as the program ends them (a profile left to the
// application object goes after the engine has shut down).
#define VELMORA_WEB_TEST_MAIN(TestObject)                                                          \
    VELMORA_TEST_MAIN_AROUND_APP(TestObject, Browser::prepareEngine(), Browser::releaseAll())
