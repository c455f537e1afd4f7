#include "CatalogueAnswer.h"

#include "service/SenderXMLHandler.h"
#include "service/StationUpdateContext.h"
#include "service/cInternet.h"
#include "store/CatalogueWrite.h"
#include "store/Log.h"

#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace
{

void log(const QString &text)
{
    Log::instance()->writeToFile(text, false);
}

double seconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

enum Section { StationSection = 0, ChannelSection = 1, StreamSection = 2, SectionCount = 3 };

// The section a parser context belongs to; -1 for the header and before the root.
int sectionOf(int context)
{
    switch (context) {
    case SenderXMLHandler::StationRecord:
    case SenderXMLHandler::StationList:
    case SenderXMLHandler::DeletedStations:
        return StationSection;
    case SenderXMLHandler::ChannelRecord:
    case SenderXMLHandler::ChannelList:
    case SenderXMLHandler::DeletedChannels:
        return ChannelSection;
    case SenderXMLHandler::StreamRecord:
    case SenderXMLHandler::StreamList:
    case SenderXMLHandler::DeletedStreams:
        return StreamSection;
    default:
        return -1;
    }
}

// What the parse thread hands over: a finished section with its records (every page's) and its
// deleted ids, or the end of the parse with its verdict.
struct Handover {
    int section = -1; // -1: the end
    QList<BroadcasterRow> stations;
    QList<ChannelRow> channels;
    QList<StreamRow> streams;
    QString deletedIds;
    CatalogueAnswer::Outcome verdict = CatalogueAnswer::Unusable;
};

// The queue between the two threads, under one lock.
class HandoverQueue
{
public:
    void push(std::unique_ptr<Handover> item)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_items.push_back(std::move(item));
        }
        m_ready.notify_one();
    }

    std::unique_ptr<Handover> take()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_ready.wait(lock, [this] { return !m_items.empty(); });
        std::unique_ptr<Handover> item = std::move(m_items.front());
        m_items.pop_front();
        return item;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::unique_ptr<Handover>> m_items;
};

// The station parser of the parse thread: when the answer is the last page, a section is handed
// over as soon as the answer has gone on to a later one. Stops the parse when the writing side
// gave up, or when a section comes back after it was handed over.
class HandingParser : public SenderXMLHandler
{
public:
    HandingParser(StationUpdateContext *context,
        std::function<void(std::unique_ptr<Handover>)> hand, bool paged,
        const std::atomic<bool> *writerGaveUp)
        : m_context(context)
        , m_hand(std::move(hand))
        , m_paged(paged)
        , m_writerGaveUp(writerGaveUp)
    {
        senderList = &context->stations;
        channelList = &context->channels;
        streamList = &context->streams;
        ratingList = &context->ratings;
        timestampTarget = &context->timestamp;
        senderLogoBaseUrlTarget = &context->senderLogoBaseUrl;
        sendungLogoBaseUrlTarget = &context->sendungLogoBaseUrl;
        deletedSenderIds = &context->deletedStations;
        deletedChannelIds = &context->deletedChannels;
        deletedStreamIds = &context->deletedStreams;
    }

    bool startElement(const QString &namespaceURI, const QString &localName, const QString &qName,
        const XmlAttributes &atts) override
    {
        if (m_writerGaveUp->load(std::memory_order_relaxed)) {
            m_stopReason = QStringLiteral("the writer gave up");
            return false;
        }
        SenderXMLHandler::startElement(namespaceURI, localName, qName, atts);
        const int section = sectionOf(context);
        if (section < 0)
            return true;
        if (!m_decided) {
            // The header lies before the first section: whether more pages follow is known.
            m_decided = true;
            m_lastPage = !m_paged || morePages <= 0;
        }
        if (!m_lastPage)
            return true;
        if (section < m_handed) {
            m_stopReason = QStringLiteral("a section came again after a later one");
            m_outOfOrder = true;
            return false;
        }
        handUpTo(section);
        return true;
    }

    QString errorString() const override { return m_stopReason; }

    // Hands over every section before `section` that is not handed over yet.
    void handUpTo(int section)
    {
        for (; m_handed < section; ++m_handed) {
            auto item = std::make_unique<Handover>();
            item->section = m_handed;
            switch (m_handed) {
            case StationSection:
                item->stations.swap(m_context->stations);
                item->deletedIds = std::exchange(m_context->deletedStations, QString());
                break;
            case ChannelSection:
                item->channels.swap(m_context->channels);
                item->deletedIds = std::exchange(m_context->deletedChannels, QString());
                break;
            default:
                item->streams.swap(m_context->streams);
                item->deletedIds = std::exchange(m_context->deletedStreams, QString());
                break;
            }
            m_hand(std::move(item));
        }
    }

    bool decidedLastPage() const { return m_decided && m_lastPage; }
    bool handedAny() const { return m_handed > 0; }
    bool outOfOrder() const { return m_outOfOrder; }

private:
    StationUpdateContext *m_context;
    std::function<void(std::unique_ptr<Handover>)> m_hand;
    bool m_paged;
    const std::atomic<bool> *m_writerGaveUp;
    bool m_decided = false;
    bool m_lastPage = false;
    bool m_outOfOrder = false;
    int m_handed = 0;
    QString m_stopReason;
};

// The writing side, on the calling thread: the transaction begins with the first section.
class SectionWriter
{
public:
    SectionWriter(Database *store, CatalogueAnswer::Times *times)
        : m_store(store)
        , m_times(times)
    {
    }

    // False once a writer failed; later sections are then dropped unwritten.
    bool write(Handover &item)
    {
        if (m_failed)
            return false;
        if (!m_write)
            m_write = std::make_unique<CatalogueWrite>(m_store);
        QElapsedTimer clock;
        clock.start();
        bool ok = false;
        double *spent = nullptr;
        switch (item.section) {
        case StationSection:
            ok = m_write->stations(item.stations, item.deletedIds);
            spent = m_times ? &m_times->stations : nullptr;
            break;
        case ChannelSection:
            ok = m_write->channels(item.channels, item.deletedIds);
            spent = m_times ? &m_times->channels : nullptr;
            break;
        default:
            ok = m_write->streams(item.streams, item.deletedIds);
            spent = m_times ? &m_times->streams : nullptr;
            break;
        }
        if (spent)
            *spent = seconds(clock);
        m_failed = !ok;
        return ok;
    }

    // The end of the answer with the parse's verdict; Written only once committed. Anything
    // but Written leaves the transaction to roll back.
    CatalogueAnswer::Outcome finish(CatalogueAnswer::Outcome verdict)
    {
        if (m_failed)
            return CatalogueAnswer::WriteFailed;
        if (verdict != CatalogueAnswer::Written)
            return verdict;
        QElapsedTimer clock;
        clock.start();
        const bool committed = m_write && m_write->commit();
        if (m_times)
            m_times->commit = seconds(clock);
        return committed ? CatalogueAnswer::Written : CatalogueAnswer::WriteFailed;
    }

private:
    Database *m_store;
    CatalogueAnswer::Times *m_times;
    std::unique_ptr<CatalogueWrite> m_write;
    bool m_failed = false;
};

// Parses the whole document with `parser` and says what became of it; on a whole last page the
// sections not handed over yet go now.
CatalogueAnswer::Outcome parseAll(const QByteArray &document, const QStringList &roots,
    HandingParser &parser, StationUpdateContext *context, bool paged)
{
    const bool whole = cInternet::parseAnswer(document, &parser, roots);
    context->page = parser.page;
    context->morePages = parser.morePages;
    const bool lastPage = !paged || parser.morePages <= 0;
    if (parser.outOfOrder()) {
        log(QStringLiteral("catalogue: the answer's sections are out of their order; not used"));
        return CatalogueAnswer::Unusable;
    }
    if (!whole)
        return CatalogueAnswer::Unusable;
    if (!lastPage) {
        if (!parser.handedAny())
            return CatalogueAnswer::MorePagesFollow;
        // More pages announced after the records had begun: not the answer's order.
        log(QStringLiteral("catalogue: more pages announced after the records; not used"));
        return CatalogueAnswer::Unusable;
    }
    parser.handUpTo(SectionCount);
    return CatalogueAnswer::Written;
}

std::atomic<int> g_threading {int(CatalogueAnswer::Threading::Auto)};

} // namespace

void CatalogueAnswer::setThreading(Threading threading)
{
    g_threading = int(threading);
}

CatalogueAnswer::Outcome CatalogueAnswer::read(QByteArray document, const QStringList &roots,
    StationUpdateContext *context, Database *store, bool paged, Times *times)
{
    SectionWriter writer(store, times);
    std::atomic<bool> writerGaveUp {false};
    const auto threading = Threading(g_threading.load());
    const bool separate = threading == Threading::Separate ||
        (threading == Threading::Auto && QThread::idealThreadCount() > 1);

    if (!separate) {
        // One processor: a second thread would only take turns with this one. The sections are
        // written as they are read all the same, each as soon as the answer has gone on.
        QElapsedTimer clock;
        clock.start();
        double writing = 0;
        HandingParser parser(
            context,
            [&](std::unique_ptr<Handover> item) {
                QElapsedTimer spent;
                spent.start();
                if (!writer.write(*item))
                    writerGaveUp = true;
                item.reset();
                writing += seconds(spent);
            },
            paged, &writerGaveUp);
        const Outcome verdict = parseAll(document, roots, parser, context, paged);
        document = QByteArray();
        if (times)
            times->parse = seconds(clock) - writing;
        return writer.finish(verdict);
    }

    HandoverQueue queue;
    double parseSeconds = 0;
    std::thread parseThread([&, document = std::move(document)]() mutable {
        QElapsedTimer clock;
        clock.start();
        HandingParser parser(
            context, [&queue](std::unique_ptr<Handover> item) { queue.push(std::move(item)); },
            paged, &writerGaveUp);
        auto end = std::make_unique<Handover>();
        end->verdict = parseAll(document, roots, parser, context, paged);
        document = QByteArray();
        parseSeconds = seconds(clock);
        queue.push(std::move(end));
    });

    // The writers, in the order the parse hands the sections over.
    Outcome verdict = Unusable;
    for (;;) {
        std::unique_ptr<Handover> item = queue.take();
        if (item->section < 0) {
            verdict = item->verdict;
            break;
        }
        if (!writer.write(*item))
            writerGaveUp = true;
    }
    parseThread.join();
    if (times)
        times->parse = parseSeconds;
    return writer.finish(verdict);
}
