#pragma once

// Header-only: reaches the main library, which the support library does not link.

#include "../../widgets/WidgetTestKit.h"
#include "../models/ModelsTestKit.h"
#include "StoreInstance.h"
#include "SyntheticSkin.h"

#include "browse/views/AbstractListView.h"
#include "browse/views/AbstractViewDelegate.h"
#include "browse/views/ResultListHost.h"
#include "widgets/HoverWidget.h"

#include <QHash>
#include <QPainter>
#include <QStandardItemModel>
#include <QStringList>
#include <QWidget>

namespace velmora::test
{

// The synthetic skin with some resources in sizes of a test's own (placed below the synthetic
// sheet, coloured as the synthetic skin colours them, so skinPixel() still names them).
class SizedSkin
{
public:
    static QHash<int, QSize> &sizes()
    {
        static QHash<int, QSize> s;
        return s;
    }

    static SKIN_HOOKS hooks(const QHash<int, QSize> &overrides)
    {
        sizes() = overrides;
        SKIN_HOOKS h = SyntheticSkin::hooks();
        h.getResourceRect = &rect;
        h.getResourceImage = &image;
        return h;
    }

private:
    static QRect placed(int id)
    {
        int x = 0;
        const int y = SyntheticSkin::sheet().height();
        QList<int> ids = sizes().keys();
        std::sort(ids.begin(), ids.end());
        for (int other : ids) {
            const QSize s = sizes().value(other);
            if (other == id)
                return QRect(QPoint(x, y), s);
            x += s.width();
        }
        return QRect();
    }
    static QRect rect(unsigned int id)
    {
        if (sizes().contains(int(id)))
            return placed(int(id));
        return SyntheticSkin::rect(int(id));
    }
    static QImage *image()
    {
        const QImage base = SyntheticSkin::sheet();
        int extra = 0;
        for (const QSize &s : sizes())
            extra = std::max(extra, s.height());
        auto *out = new QImage(base.width(), base.height() + extra, QImage::Format_ARGB32);
        out->fill(Qt::transparent);
        QPainter p(out);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, base);
        for (auto it = sizes().cbegin(); it != sizes().cend(); ++it) {
            const QRect r = placed(it.key());
            const int frame = std::max(1, r.width() / 5);
            for (int x = 0; x < r.width(); ++x) {
                const int f = r.width() >= 5 ? std::min(x / frame, 4) : 0;
                p.fillRect(QRect(r.left() + x, r.top(), 1, r.height()),
                    QColor::fromRgb(SyntheticSkin::colour(it.key(), f)));
            }
        }
        return out;
    }
};

// Records what the lists ask of the browse screen and the player; panels are plain HoverWidgets.
class FakeListHost : public ResultListHost
{
public:
    FakeListHost() { ResultListHost::install(this); }
    ~FakeListHost() override { ResultListHost::install(nullptr); }

    void showDetailsBtn(int row, int part) override
    {
        calls << QStringLiteral("details %1 %2").arg(row).arg(part);
    }
    QWidget *popupParent() override { return parentWidget; }
    void playChannel(int channelId) override
    {
        calls << QStringLiteral("channel %1").arg(channelId);
    }
    void playSendung(
        int sendungId, const QStringList &files, const QStringList &titles, int start) override
    {
        calls << QStringLiteral("sendung %1 [%2] start %3 titles %4")
                     .arg(sendungId)
                     .arg(files.join(QLatin1Char(',')))
                     .arg(start)
                     .arg(titles.size());
    }
    void playPodcast(int podcastId, int episode) override
    {
        calls << QStringLiteral("podcast %1 %2").arg(podcastId).arg(episode);
    }
    HoverWidget *createPanel(PanelKind kind, int row, QWidget *list) override
    {
        panels << QStringLiteral("%1 row %2").arg(int(kind)).arg(row);
        return ResultListHost::createPanel(kind, row, list);
    }

    QStringList calls;
    QStringList panels;
    QWidget *parentWidget = nullptr;
};

// The process store with the small station catalogue of the model tests and own station
// 1000001, and per test function the synthetic skin, a host window and a recording list host.
class ListsFixture : protected WidgetFixture
{
protected:
    void setUpStore()
    {
        store = std::make_unique<StoreInstance>();
        fillLastHeardCatalogue(store->db());
        QVERIFY(store->exec(QStringLiteral(
            "insert into rdb_user_stations (id, name, homepage, genre_id, format_id, stream_url) "
            "values (1, 'Eigener', '', 1, 0, 'http://127.0.0.1:1/s')")));
    }
    void setUpLists()
    {
        setUp();
        listHost = std::make_unique<FakeListHost>();
        listHost->parentWidget = host->widget();
    }
    void tearDownLists()
    {
        listHost.reset();
        tearDown();
    }

    std::unique_ptr<StoreInstance> store;
    std::unique_ptr<FakeListHost> listHost;
};

// A model row: the item id and the ids grouped under it (role 32).
inline QList<QStandardItem *> modelRow(int id, const QList<int> &episodes = {})
{
    auto *item = new QStandardItem;
    item->setData(id, Qt::DisplayRole);
    QVariantList ids;
    for (int e : episodes)
        ids << e;
    item->setData(ids, 32);
    return {item};
}

// Shows `list` in the host window at `size` and waits until it is laid out.
inline void showList(Host &host, QWidget *list, const QSize &size)
{
    list->setParent(host.widget());
    list->setGeometry(QRect(QPoint(0, 0), size));
    host.window->resize(size.width() + 20, size.height() + 20);
    list->show();
    QApplication::processEvents();
}

} // namespace velmora::test
