#pragma once

// Header-only: reaches the main library, which the support library does not link.

#include "browse/views/BrowseDialogs.h"
#include "browse/views/BrowseRequests.h"
#include "service/cInternet.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

namespace velmora::test
{

// Records what the browse area opens and answers the cloud question as told.
class RecordingDialogs : public BrowseDialogs
{
public:
    RecordingDialogs() { BrowseDialogs::install(this); }
    ~RecordingDialogs() override { BrowseDialogs::install(nullptr); }

    void openNewStation(QWidget *parent) override { record(QStringLiteral("newStation"), parent); }
    void openNewPodcast(QWidget *parent) override { record(QStringLiteral("newPodcast"), parent); }
    void openNewWishList(QWidget *parent) override
    {
        record(QStringLiteral("newWishList"), parent);
    }
    void deleteWishList(int id) override { calls << QStringLiteral("deleteWishList %1").arg(id); }
    void openBroadcastSearch() override { calls << QStringLiteral("broadcastSearch"); }
    void openRecordingOptions(QWidget *) override { calls << QStringLiteral("recordingOptions"); }
    void showSettings(QWidget *, int pageId) override
    {
        calls << QStringLiteral("settings %1").arg(pageId);
    }
    bool isCloudOnline() override { return cloudOnline; }
    void openCloudDialog(QWidget *) override { calls << QStringLiteral("cloudDialog"); }
    // Plain widgets in place of the settings pages and the filter pane's widgets, so the browse
    // area is tested on its own.
    QWidget *createSettingsPanel(QWidget *parent) override { return new QWidget(parent); }
    QWidget *createCloudStatus(QWidget *parent) override { return new QWidget(parent); }
    QWidget *createWebSearchOptions(QWidget *parent) override { return new QWidget(parent); }

    int count(const QString &call) const { return int(calls.count(call)); }

    QStringList calls;
    QList<QPointer<QWidget>> parents;
    bool cloudOnline = false;

private:
    void record(const QString &call, QWidget *parent)
    {
        calls << call;
        parents << parent;
    }
};

// Records the requests the browse area starts, without sending any; the test emits their
// signals. The request objects belong to the test.
class RecordingRequests : public BrowseRequests
{
public:
    struct Started {
        QPointer<cInternet> request;
        Request kind;
        bool automatic;
    };

    RecordingRequests() { BrowseRequests::install(this); }
    ~RecordingRequests() override
    {
        BrowseRequests::install(nullptr);
        for (const Started &s : std::as_const(started))
            delete s.request.data();
    }

    void start(cInternet *request, Request kind, bool automatic) override
    {
        started << Started {request, kind, automatic};
    }

    QList<Request> kinds() const
    {
        QList<Request> out;
        for (const Started &s : started)
            out << s.kind;
        return out;
    }

    QList<Started> started;
};

} // namespace velmora::test
