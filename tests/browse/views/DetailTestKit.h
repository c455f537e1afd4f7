#pragma once

// Header-only: reaches the main library, which the support library does not link.

#include "Gallery.h"
#include "StoreInstance.h"
#include "SyntheticSkin.h"
#include "TestMain.h"

#include "browse/views/DetailDialogs.h"
#include "browse/views/DetailFunctionWidget.h"
#include "browse/views/DetailPageHost.h"
#include "browse/views/DetailStatusWidget.h"
#include "browse/views/DetailView.h"
#include "recording/cSendung.h"
#include "widgets/Label.h"
#include "widgets/SeqWidget.h"
#include "widgets/animPicture.h"
#include "widgets/cResourceManager.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QHash>
#include <QStandardItemModel>
#include <QTranslator>
#include <QtTest>

#include <functional>
#include <memory>

namespace velmora::test
{

// The synthetic skin in the resource manager, for as long as the object lives.
class DetailSkin
{
public:
    DetailSkin()
    {
        cResourceManager::delete_instance();
        cResourceManager::setReporter([](const QString &, const QString &) {});
        hooks = SyntheticSkin::hooks();
        cResourceManager::instance()->Init(&hooks);
    }
    ~DetailSkin()
    {
        cResourceManager::delete_instance();
        cResourceManager::setReporter({});
    }
    SKIN_HOOKS hooks;
};

// Texts with placeholders get a form that shows what was put in; every other key stays a key,
// so labels are read by their translation keys.
class PlaceholderTranslator : public QTranslator
{
public:
    PlaceholderTranslator() { QCoreApplication::installTranslator(this); }
    ~PlaceholderTranslator() override { QCoreApplication::removeTranslator(this); }

    QString translate(const char *, const char *key, const char *, int) const override
    {
        static const QHash<QString, QString> texts = {
            {QStringLiteral("TEXT_POPUP_TIMER_SETTINGS_OVERTIME_PARAMS"), QStringLiteral("%1 min")},
            {QStringLiteral("TEXT_POPUP_TIMER_SETTINGS_CUT_PARAMS2"), QStringLiteral("split %1")},
            {QStringLiteral("TEXT_DETAILS_CONTENT_FOLGE"), QStringLiteral("part %1 of %2")},
            {QStringLiteral("TEXT_VOTE_INFO"), QStringLiteral("%1 votes")},
            {QStringLiteral("TEXT_DETAILS_PODCASTS_DATUM"), QStringLiteral("DATUM %1")},
            {QStringLiteral("TEXT_DETAILS_PODCASTS_FOLGE_DATUM"), QStringLiteral("FOLGE_DATUM %1")},
            {QStringLiteral("TEXT_DETAILS_PODCASTS_AUTHOR"), QStringLiteral("AUTHOR %1")},
            {QStringLiteral("TEXT_DETAILS_PODCASTS_LANGUAGE"), QStringLiteral("LANGUAGE %1")},
        };
        return texts.value(QString::fromLatin1(key));
    }
    bool isEmpty() const override { return false; }
};

// Catches what the pages hand to the desktop (home pages, folders), for as long as it lives.
// A test program that uses it includes "moc_DetailTestKit.cpp".
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    UrlCatcher()
    {
        for (const char *scheme : {"http", "https", "file", "javascript", "ftp"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~UrlCatcher() override
    {
        for (const char *scheme : {"http", "https", "file", "javascript", "ftp"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QStringList opened;

public Q_SLOTS:
    void open(const QUrl &url) { opened << url.toString(); }
};

// The browse screen as the pages see it, recording what they ask: a list of item ids (with the
// grouped ids under role 32), the widgets popups and arrows go to, and every play, plan and
// list call as one line.
class RecordingPageHost : public DetailPageHost
{
public:
    RecordingPageHost() { DetailPageHost::install(this); }
    ~RecordingPageHost() override { DetailPageHost::install(nullptr); }

    // Replaces the list: one row per id, `episodes[id]` under role 32.
    void setList(const QList<int> &ids, const QHash<int, QList<int>> &episodes = {})
    {
        model.clear();
        for (int id : ids) {
            auto *item = new QStandardItem;
            item->setData(id, Qt::DisplayRole);
            QVariantList grouped;
            for (int e : episodes.value(id))
                grouped << e;
            item->setData(grouped, cSendung::GroupedIdsRole);
            model.appendRow(item);
        }
        listShown = true;
    }
    void removeFromList(int id)
    {
        const int r = getRow(id);
        if (r >= 0)
            model.removeRow(r);
    }

    QWidget *popupParent() override { return popups; }
    QWidget *detailArea() override { return area; }
    QWidget *currentDetailView() override { return page; }
    bool hasListView() override { return listShown; }
    int getRow(int id) override
    {
        for (int r = 0; r < model.rowCount(); ++r) {
            if (model.index(r, 0).data().toInt() == id)
                return r;
        }
        return -1;
    }
    QModelIndex getIndexAt(int row) override { return model.index(row, 0); }
    FilterManager::Group currentGroup() override { return group; }
    void showListView() override { calls << QStringLiteral("list"); }
    void setDetailButtonState() override { calls << QStringLiteral("arrows"); }
    void playChannel(int id) override { calls << QStringLiteral("playChannel %1").arg(id); }
    void playSendung(int id, const QStringList *files, const QStringList *, int start) override
    {
        calls << QStringLiteral("playSendung %1 [%2] %3")
                     .arg(QString::number(id),
                         files ? files->join(QLatin1Char(',')) : QStringLiteral("own"),
                         QString::number(start));
    }
    void playCloudSendung(int id, const QStringList *files, const QStringList *, int start) override
    {
        calls << QStringLiteral("playCloud %1 [%2] %3")
                     .arg(QString::number(id),
                         files ? files->join(QLatin1Char(',')) : QStringLiteral("own"),
                         QString::number(start));
    }
    void playPodcast(int id, int episode) override
    {
        calls << QStringLiteral("playPodcast %1 %2").arg(id).arg(episode);
    }
    void planRecording(cSendung *item, bool inCloud) override
    {
        calls << QStringLiteral("plan %1 %2")
                     .arg(inCloud ? QStringLiteral("cloud") : QStringLiteral("local"))
                     .arg(item->id);
    }
    void endCloudRecordingNow(cSendung *item) override
    {
        calls << QStringLiteral("endNow %1").arg(item->id);
    }

    QStandardItemModel model;
    bool listShown = false;
    QWidget *popups = nullptr;
    QWidget *area = nullptr;
    QWidget *page = nullptr;
    FilterManager::Group group = FilterManager::NoGroup;
    QStringList calls;
};

// Answers questions as scripted (NoAnswer when the script is empty) and records questions,
// notices and dialogs as lines. `duringQuestion` runs while a question is open.
class RecordingDialogs : public DetailDialogs
{
public:
    RecordingDialogs() { DetailDialogs::install(this); }
    ~RecordingDialogs() override { DetailDialogs::install(nullptr); }

    int ask(const Question &q, QWidget *) override
    {
        calls << QStringLiteral("ask %1 %2").arg(q.type).arg(q.text);
        if (duringQuestion)
            duringQuestion();
        return answers.isEmpty() ? NoAnswer : answers.takeFirst();
    }
    void notice(const QString &title, const QString &text, int type, QWidget *) override
    {
        calls << QStringLiteral("notice %1 %2 | %3").arg(QString::number(type), title, text);
    }
    QObject *openNewCategory(int id, int kind, QWidget *) override
    {
        calls << QStringLiteral("category %1 %2").arg(id).arg(kind);
        return nullptr;
    }
    QObject *openRecommend(int id, int kind, QWidget *) override
    {
        calls << QStringLiteral("recommend %1 %2").arg(id).arg(kind);
        return nullptr;
    }
    QObject *openManuellAufnahme(int station, int sendung, QWidget *) override
    {
        calls << QStringLiteral("timer %1 %2").arg(station).arg(sendung);
        return dialog();
    }
    QObject *openNewStation(int ownId, QWidget *, std::function<void()> changed) override
    {
        calls << QStringLiteral("station %1").arg(ownId);
        stationChanged = std::move(changed);
        return nullptr;
    }
    QObject *openNewPodcasts(int id, QWidget *) override
    {
        calls << QStringLiteral("podcastSettings %1").arg(id);
        return nullptr;
    }
    QObject *openAufnahmeEinstellungen(const QList<int> &ids, bool group, QWidget *) override
    {
        QStringList texts;
        for (int id : ids)
            texts << QString::number(id);
        calls << QStringLiteral("options %1 %2")
                     .arg(texts.join(QLatin1Char(',')),
                         group ? QStringLiteral("group") : QStringLiteral("single"));
        return dialog();
    }
    QObject *openRegularRecording(int id, bool cloud, QWidget *) override
    {
        calls << QStringLiteral("repeat %1 %2").arg(id).arg(cloud);
        return dialog();
    }

    // A stand-in for an opened dialog; the test deletes it to close the dialog.
    QObject *dialog()
    {
        lastDialog = new QObject;
        return lastDialog;
    }

    QList<int> answers;
    QStringList calls;
    std::function<void()> duringQuestion;
    std::function<void()> stationChanged;
    QPointer<QObject> lastDialog;
};

// What every page test sets up afresh per test function: the skin, the placeholder texts, the
// recording host and dialogs, and a shown window the pages and popups go into. A test object
// derives from it and calls setUpPages() in init() and tearDownPages() in cleanup().
class PageFixture
{
protected:
    void setUpPages()
    {
        skin = std::make_unique<DetailSkin>();
        translator = std::make_unique<PlaceholderTranslator>();
        host = std::make_unique<RecordingPageHost>();
        dialogs = std::make_unique<RecordingDialogs>();
        window = std::make_unique<QWidget>();
        window->resize(600, 500);
        host->popups = window.get();
        window->show();
    }
    void tearDownPages()
    {
        window.reset();
        dialogs.reset();
        host.reset();
        translator.reset();
        skin.reset();
    }

    // An initialised page of class Page in the window, the host's current page.
    template<typename Page> Page *newPage()
    {
        auto *page = new Page(window.get());
        page->initialize();
        page->resize(560, 400);
        host->page = page;
        return page;
    }

    std::unique_ptr<DetailSkin> skin;
    std::unique_ptr<PlaceholderTranslator> translator;
    std::unique_ptr<RecordingPageHost> host;
    std::unique_ptr<RecordingDialogs> dialogs;
    std::unique_ptr<QWidget> window;
};

// The texts of a page's action labels, in the order they were added.
inline QStringList actionTexts(DetailView *page)
{
    QStringList out;
    for (Label *label : page->functionWidget()->labels())
        out << label->text();
    return out;
}

// The status row: the icons' resource ids, then the status text.
inline QString statusLine(DetailView *page)
{
    QStringList parts;
    for (animPicture *icon : page->statusWidget()->icons())
        parts << QString::number(icon->resourceId());
    for (Label *label : page->statusWidget()->statusLabels())
        parts << label->text().remove(QStringLiteral("<font color=\"#DDA418\">//// </font>"));
    return parts.join(QLatin1Char(' '));
}

// The action label with `text`, or null.
inline Label *actionLabel(DetailView *page, const QString &text)
{
    for (Label *label : page->functionWidget()->labels()) {
        if (label->text() == text)
            return label;
    }
    return nullptr;
}

} // namespace velmora::test
