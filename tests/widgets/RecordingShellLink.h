#pragma once

#include "widgets/ShellLink.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QWidget>

namespace velmora::test
{

// A shell link that tests install for the time they run: it names the widgets the test set up
// and records what the kit asked of the shell.
class RecordingShellLink : public ShellLink
{
public:
    RecordingShellLink() { ShellLink::install(this); }
    ~RecordingShellLink() override { ShellLink::install(nullptr); }

    QWidget *mainWindow() const override { return main; }
    QWidget *mainView() const override { return view; }
    QString playerName() const override { return name; }
    QWidget *popupParent() const override { return popupParentWidget; }
    bool hasDetailPage() const override { return detailPage; }
    int currentDetailId() const override { return detailId; }
    void showDetailPart(int id, int part) override { shownParts << qMakePair(id, part); }
    void refreshSettingsPage() override { ++settingsRefreshes; }

    QPointer<QWidget> main;
    QPointer<QWidget> view;
    QPointer<QWidget> popupParentWidget;
    QString name = QStringLiteral("Testplayer");
    bool detailPage = false;
    int detailId = 0;
    QList<QPair<int, int>> shownParts;
    int settingsRefreshes = 0;
};

} // namespace velmora::test
