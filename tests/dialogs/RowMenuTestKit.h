#pragma once

// Header-only: it reaches the main library, which the support library does not link.

#include "DialogTestKit.h"

#include "dialogs/RowMenu.h"
#include "dialogs/RowMenuHost.h"
#include "recording/cSendung.h"
#include "widgets/Label.h"
#include "widgets/animPicture.h"

#include <QDesktopServices>
#include <QStandardItemModel>
#include <QUrl>

#include <memory>

namespace velmora::test
{

// A row-menu host that records what the menus asked of the browse screen, the dialogs beside
// it and the player, and answers from what the test set.
class RecordingRowMenuHost : public RowMenuHost
{
public:
    RecordingRowMenuHost() { RowMenuHost::install(this); }
    ~RecordingRowMenuHost() override { RowMenuHost::install(nullptr); }

    bool browseScreenVisible() const override { return visible; }
    bool hasMainViewButton(int id) const override { return id == BrowseScreenButton && button; }
    void pressMainViewButton(int id) override { calls << QStringLiteral("press %1").arg(id); }
    bool hasNavigationTree() const override { return navigation; }
    void setCurrentNavItem(int menuId, int childId) override
    {
        calls << QStringLiteral("nav %1 %2").arg(menuId).arg(childId);
    }
    bool detailPageVisible(DetailKind kind) const override { return detailKind == int(kind); }
    int rowOf(View view, int id) const override { return rows.value(qMakePair(int(view), id), -1); }
    QModelIndex currentListIndexOf(int id) const override
    {
        for (int row = 0; row < list.rowCount(); ++row)
            if (list.item(row)->data(Qt::DisplayRole).toInt() == id)
                return list.index(row, 0);
        return QModelIndex();
    }
    void showDetailsBtn(int row, int part) override
    {
        calls << QStringLiteral("detail %1 %2").arg(row).arg(part);
    }
    void showDetailsBtnDelayed(int row, int part) override
    {
        calls << QStringLiteral("delayed detail %1 %2").arg(row).arg(part);
    }
    void planRecording(cSendung *item, QWidget *) override
    {
        calls << QStringLiteral("plan %1").arg(item->id);
    }
    void openRegularRecording(int id, bool cloud, QWidget *) override
    {
        calls << (cloud ? QStringLiteral("cloud regular dialog %1")
                        : QStringLiteral("regular dialog %1"))
                     .arg(id);
    }
    void openRecordingOptions(const QList<int> &ids, bool group, QWidget *) override
    {
        QStringList text;
        for (int id : ids)
            text << QString::number(id);
        calls << QStringLiteral("options %1 %2").arg(text.join(QLatin1Char(','))).arg(group);
    }
    void openManualRecording(int stationId, QWidget *) override
    {
        calls << QStringLiteral("timer dialog %1").arg(stationId);
    }
    void playFiles(
        cSendung *item, const QStringList &files, const QStringList &, int start) override
    {
        calls << QStringLiteral("play %1 %2 from %3")
                     .arg(item ? item->id : -1)
                     .arg(files.join(QLatin1Char(',')))
                     .arg(start);
    }

    void playPodcastEpisode(int podcastId, int episode) override
    {
        calls << QStringLiteral("play podcast %1 episode %2").arg(podcastId).arg(episode);
    }

    // A row of the current list with item `id` grouping `grouped` (role 32).
    void listRow(int id, const QList<int> &grouped)
    {
        auto *item = new QStandardItem;
        item->setData(id, Qt::DisplayRole);
        QVariantList ids;
        for (int g : grouped)
            ids << g;
        item->setData(ids, cSendung::GroupedIdsRole);
        list.appendRow(item);
    }

    bool visible = true;
    bool button = true;
    bool navigation = true;
    int detailKind = -1;
    QMap<QPair<int, int>, int> rows;
    QStandardItemModel list;
    QStringList calls;
};

// Receives what the desktop would open, by scheme.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    UrlRecorder()
    {
        for (const char *scheme : {"http", "https", "file", "smb", "javascript", "ftp"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~UrlRecorder() override
    {
        for (const char *scheme : {"http", "https", "file", "smb", "javascript", "ftp"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }

    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl &url) { opened << url; }
};

// Every widget of type T that exists now (dialogs lay themselves over an overlay).
template<class T> QList<T *> existing()
{
    QList<T *> found;
    for (QWidget *w : QApplication::allWidgets())
        if (auto *t = qobject_cast<T *>(w))
            found << t;
    return found;
}

// The frame of every row-menu test: the dialog kit for the whole run; for each test function
// fresh service records, a recording host and a URL recorder; after it no popup, dialog or menu
// is left over. A test class derives from it and adds the steps of its own run in prepareRun()
// and finishRun().
class RowMenuTestCase : public QObject
{
    Q_OBJECT

protected:
    // After the kit is made / before it goes.
    virtual void prepareRun() { }
    virtual void finishRun() { }

    std::unique_ptr<DialogTestKit> kit;
    std::unique_ptr<RecordingRowMenuHost> host;
    std::unique_ptr<UrlRecorder> urls;

private Q_SLOTS:
    void initTestCase()
    {
        kit = std::make_unique<DialogTestKit>();
        prepareRun();
    }
    void cleanupTestCase()
    {
        finishRun();
        kit.reset();
    }
    void init()
    {
        kit->clearRecords();
        host = std::make_unique<RecordingRowMenuHost>();
        urls = std::make_unique<UrlRecorder>();
    }
    void cleanup()
    {
        DialogTestKit::closeAllPopups();
        for (auto *dialog : existing<PopupWidget>())
            delete dialog;
        for (auto *menu : kit->popupParent->findChildren<HoverWidget *>())
            delete menu;
        urls.reset();
        host.reset();
    }
};

// One entry as the tables name it: "text|tooltip|x,y|symbol|enabled".
inline QString describe(const Label *label)
{
    const animPicture *anim = label->animation();
    return QStringLiteral("%1|%2|%3,%4|%5|%6")
        .arg(label->text(), label->toolTip())
        .arg(label->x())
        .arg(label->y())
        .arg(anim ? anim->resourceId() : -1)
        .arg(label->isEnabled() ? 1 : 0);
}

inline QStringList describeAll(const HoverWidget *menu)
{
    QStringList out;
    for (const Label *label : menu->labels())
        out << describe(label);
    return out;
}

// The entry whose tooltip is `tooltip` (the compact menus show no text).
inline Label *entry(const HoverWidget *menu, const QString &tooltip)
{
    for (Label *label : menu->labels())
        if (label->toolTip() == tooltip || label->text() == tooltip)
            return label;
    return nullptr;
}

inline bool click(const HoverWidget *menu, const QString &tooltip)
{
    Label *label = entry(menu, tooltip);
    if (!label)
        return false;
    Q_EMIT label->clicked();
    return true;
}

// A full entry as the tables write it.
inline QString fullEntry(
    const char *text, const char *tooltip, int x, int y, int symbol, bool enabled = true)
{
    return QStringLiteral("%1|%2|%3,%4|%5|%6")
        .arg(QString::fromLatin1(text), QString::fromLatin1(tooltip))
        .arg(x)
        .arg(y)
        .arg(symbol)
        .arg(enabled ? 1 : 0);
}

// Makes broadcast `id` the anchor of a regular recording `rule` and one of its members.
inline void addRegular(int id, int rule)
{
    ServiceTestEnvironment::exec(
        QStringLiteral("insert or replace into pdb_periodical_recording (id, sendungen_id, "
                       "eintrag_typ, sendung_id) values (%1, %2, 1, 777)")
            .arg(rule)
            .arg(id));
    ServiceTestEnvironment::exec(
        QStringLiteral("insert into pdb_group_recording values (%1, %2)").arg(rule).arg(id));
}

// A value of a pdb_sendungen row; -1 when the row is gone.
inline int broadcastColumn(int id, const char *name)
{
    const QStringList rows =
        ServiceTestEnvironment::rows(QStringLiteral("select %1 from pdb_sendungen where id = %2")
                                         .arg(QString::fromLatin1(name))
                                         .arg(id));
    return rows.isEmpty() ? -1 : rows.first().toInt();
}

} // namespace velmora::test
