#pragma once

#include "TestFiles.h"

#include <functional>
#include <memory>

class BenchHome;
class Player;
class PlayerHosts;
class QApplication;

// The real main window for the benchmarks, built as the program builds it: an installation
// (data folder whose settings name the shipped skin, with the built skin plug-in and the German
// catalogue in it), the program's identity, style, texts, web views and hosts. Use:
//
//   BenchHome home;                  // before the application object
//   BenchWindow::prepareProcess();   // likewise
//   QApplication app(argc, argv);
//   BenchWindow window;
//   if (!window.install(values)) ... // the data folder
//   ...                              // what must run before the store opens (a service)
//   Player *player = window.start(&app, &home);
class BenchWindow
{
public:
    BenchWindow();
    ~BenchWindow();

    // Before the application object exists: the web views draw as in the program, and the web
    // engine runs without its sandbox under root.
    static void prepareProcess();

    // The data folder with `values` (the skin is set here), the built skin plug-in and the
    // German catalogue; prints why not and answers false.
    bool install(velmora::test::TestIniValues values);
    QString dataPath() const;

    // Opens the store in `home`, then makes the window with what the program installs, runs
    // `beforeShown` on it (before the event loop first runs) and waits until the start-up has
    // shown it; prints why not and answers null.
    Player *start(
        QApplication *app, BenchHome *home, const std::function<void(Player *)> &beforeShown = {});

private:
    std::unique_ptr<velmora::test::TestDataDir> m_data;
    std::unique_ptr<PlayerHosts> m_hosts;
};
