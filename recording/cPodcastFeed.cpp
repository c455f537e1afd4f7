// The feed side of cPodcast: fetching a podcast's RSS feed, reading it and storing the items not
// seen before, and the downloads a feed update starts.

#include "core/LogCategories.h"
#include "recording/cPodcast.h"

#include "core/HtmlText.h"
#include "core/OutsideText.h"
#include "recording/cPodcastFolge.h"
#include "service/cInternet.h"
#include "store/Database.h"
#include "store/EpisodeAddresses.h"
#include "store/WriteTransaction.h"

#include <QCoreApplication>
#include <QDate>
#include <QMetaObject>
#include <QMimeDatabase>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextCodec>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QXmlStreamEntityResolver>
#include <QXmlStreamReader>
#include <QtDebug>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

const char *const MONATE[ANZAHL_MONATE] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug",
    "Sep", "Oct", "Nov", "Dec", "Jan", "Feb", "Mar", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep",
    "Okt", "Nov", "Dez"};

namespace
{

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
        (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// An item's day of publication as "yyyyMMdd" (see ParseRSSDateFormat), without a trace.
QString dayOfPublication(const QString &pubDate);

// Whether an enclosure is the episode's sound or film, by its type, else by its address.
bool isMediaEnclosure(const QXmlStreamAttributes &attributes)
{
    QString type = attributes.value(QLatin1String("type")).toString().trimmed().toLower();
    if (type.isEmpty()) {
        const QString name =
            QUrl(attributes.value(QLatin1String("url")).toString().trimmed(), QUrl::TolerantMode)
                .fileName();
        type = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension).name();
    }
    return type.startsWith(QLatin1String("audio/")) || type.startsWith(QLatin1String("video/"));
}

// The feed readers running on threads of their own (GUI thread only). The program's close stops
// them and waits a little: a reading then ends early and stores nothing.
QList<QPointer<QThread>> &feedReaders()
{
    static QList<QPointer<QThread>> readers;
    return readers;
}

void stopFeedReaders()
{
    const QList<QPointer<QThread>> readers = feedReaders();
    for (const QPointer<QThread> &reader : readers) {
        if (reader)
            reader->requestInterruption();
    }
    for (const QPointer<QThread> &reader : readers) {
        if (reader && !reader->wait(QDeadlineTimer(5000))) {
            qCDebug(lcRecording) << "cPodcast: a feed reading did not stop in time";
            // A thread that is still running must not be destroyed with its object.
            QObject::disconnect(reader.data(), &QThread::finished, reader.data(), nullptr);
        }
    }
    feedReaders().removeAll(QPointer<QThread>());
}

void startFeedReader(QThread *reader)
{
    QList<QPointer<QThread>> &readers = feedReaders();
    readers.removeAll(QPointer<QThread>());
    readers.append(reader);
    reader->setObjectName(QStringLiteral("feed reader"));
    QObject::connect(reader, &QThread::finished, reader, &QObject::deleteLater);
    static bool closeHooked = false;
    if (!closeHooked && QCoreApplication::instance()) {
        closeHooked = true;
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
            QCoreApplication::instance(), [] { stopFeedReaders(); });
    }
    reader->start(QThread::LowPriority);
}

// Feeds are written for browsers as much as for XML readers: their texts carry HTML's named
// character references (&nbsp;, &auml;, &eacute;) that no feed declares. Each is read as its
// character; a name HTML does not know either reads as empty text. The reader parses what it is
// given back, so the characters that would be markup come back as XML's own references.
class HtmlEntityResolver : public QXmlStreamEntityResolver
{
public:
    QString resolveUndeclaredEntity(const QString &name) override
    {
        const QString character = HtmlText::namedCharacter(name);
        if (character == QLatin1String("<"))
            return QStringLiteral("&lt;");
        if (character == QLatin1String(">"))
            return QStringLiteral("&gt;");
        if (character == QLatin1String("&"))
            return QStringLiteral("&amp;");
        if (character == QLatin1String("\""))
            return QStringLiteral("&quot;");
        if (character == QLatin1String("'"))
            return QStringLiteral("&apos;");
        // Non-null, also when empty: a null answer would end the reading.
        return character.isNull() ? QStringLiteral("") : character;
    }
};

// A feed as a flat list of its elements in document order. The text of every element is the
// stretch of one shared buffer between its start and end tag, so an element's text is that of all
// its descendants, and its descendants are the elements up to subtreeEnd. Only the names the
// reading looks for are told apart, and only an enclosure keeps its attributes: a long feed has
// tens of thousands of elements.
//
// The reading asks the document and the rss element for the first descendant of a name. Those
// answers are collected while the feed is read, in one pass: each such element waits, per name,
// on a stack of the open elements still without a descendant of that name, and the next element
// of that name answers all of them at once. The channel's fields are its own child elements, and
// an item's fields are the first of their name in the item that lie in no item nested in it, so a
// feed of items nested in items costs no more than a flat one.
class FeedTree
{
public:
    static constexpr qsizetype ReadChunk = 64 * 1024;

    enum Name {
        Other,
        Rss,
        Channel,
        Title,
        Link,
        Description,
        Image,
        Url,
        Item,
        Enclosure,
        PubDate,
        NameCount
    };

    struct Element {
        Name name = Other;
        int subtreeEnd = 0; // one past the last descendant
        int lookup = -1; // its first descendants by name, for the elements the reading asks
        qsizetype textBegin = 0;
        qsizetype textEnd = 0;
        QXmlStreamAttributes attributes; // of an enclosure only
    };

    // False with the parser's position and message when the text is no well-formed document.
    bool read(const QString &text, int *line, int *column, QString *message)
    {
        QXmlStreamReader xml;
        xml.setNamespaceProcessing(false);
        // Internal entities expand only so far: a feed of nested entities fails instead of
        // swallowing the memory. External entities are never fetched by the reader.
        xml.setEntityExpansionLimit(4096);
        HtmlEntityResolver htmlEntities;
        xml.setEntityResolver(&htmlEntities);
        // Handed over in pieces, so the reader never holds a second copy of a long feed. The
        // text is decoded already: a piece never splits a surrogate pair. White space and
        // byte-order marks before the XML declaration are no part of the document.
        qsizetype fed = 0;
        while (fed < text.size() &&
            (text.at(fed).isSpace() || text.at(fed) == QChar(QChar::ByteOrderMark)))
            ++fed;
        auto feedMore = [&]() {
            if (fed >= text.size())
                return false;
            qsizetype n = qMin<qsizetype>(ReadChunk, text.size() - fed);
            if (fed + n < text.size() && text.at(fed + n - 1).isHighSurrogate())
                --n;
            xml.addData(text.mid(fed, n));
            fed += n;
            return true;
        };
        feedMore();
        std::vector<int> open;
        // The document itself asks too.
        m_documentLookup = newLookup();
        QThread *thread = QThread::currentThread();
        for (int tokens = 1;; ++tokens) {
            // A reading on its own thread ends early when the program closes.
            if (tokens % 4096 == 0 && thread->isInterruptionRequested()) {
                *line = 0;
                *column = 0;
                *message = QStringLiteral("The reading was stopped.");
                return false;
            }
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::Invalid) {
                if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && feedMore())
                    continue;
                break;
            }
            if (token == QXmlStreamReader::EndDocument)
                break;
            switch (token) {
            case QXmlStreamReader::StartElement: {
                const int index = int(m_elements.size());
                Element e;
                e.name = nameOf(xml.qualifiedName());
                if (e.name == Enclosure)
                    e.attributes = xml.attributes();
                e.textBegin = m_text.size();
                if (e.name != Other) {
                    // The first of its name below every element still waiting for one.
                    for (int lookup : m_waiting[e.name])
                        m_lookups[size_t(lookup) * NameCount + e.name] = index;
                    m_waiting[e.name].clear();
                }
                if (asks(e.name))
                    e.lookup = newLookup();
                open.push_back(index);
                m_elements.push_back(std::move(e));
                break;
            }
            case QXmlStreamReader::EndElement: {
                Element &e = m_elements[size_t(open.back())];
                e.textEnd = m_text.size();
                e.subtreeEnd = int(m_elements.size());
                if (e.lookup >= 0) {
                    // Still waiting means no such descendant: it is the innermost waiting one.
                    for (std::vector<int> &waiting : m_waiting) {
                        if (!waiting.empty() && waiting.back() == e.lookup)
                            waiting.pop_back();
                    }
                }
                open.pop_back();
                break;
            }
            case QXmlStreamReader::Characters:
                m_text += xml.text();
                break;
            default:
                break;
            }
        }
        if (xml.hasError()) {
            *line = int(xml.lineNumber());
            *column = int(xml.columnNumber());
            *message = xml.errorString();
            return false;
        }
        return true;
    }

    int size() const { return int(m_elements.size()); }
    const Element &at(int i) const { return m_elements[size_t(i)]; }
    // The first element named `name` among the descendants of `parent` (-1: the whole document).
    int find(int parent, Name name) const
    {
        const int lookup = parent < 0 ? m_documentLookup : at(parent).lookup;
        if (lookup >= 0)
            return m_lookups[size_t(lookup) * NameCount + name];
        const int end = parent < 0 ? size() : at(parent).subtreeEnd;
        for (int i = parent + 1; i < end; ++i) {
            if (m_elements[size_t(i)].name == name)
                return i;
        }
        return -1;
    }
    QString text(int i) const
    {
        const Element &e = at(i);
        return m_text.mid(e.textBegin, e.textEnd - e.textBegin);
    }
    // The first child element of `parent` named `name`; -1 when there is none.
    int findChild(int parent, Name name) const
    {
        const int end = at(parent).subtreeEnd;
        for (int i = parent + 1; i < end; i = at(i).subtreeEnd) {
            if (at(i).name == name)
                return i;
        }
        return -1;
    }
    // The next element named `name` after `after` below the item `item` that lies in no item
    // nested in it; -1 when there is none.
    int nextOfItem(int item, int after, Name name) const
    {
        const int end = at(item).subtreeEnd;
        for (int i = after + 1; i < end;) {
            const Element &e = at(i);
            if (e.name == Item) {
                i = e.subtreeEnd;
                continue;
            }
            if (e.name == name)
                return i;
            ++i;
        }
        return -1;
    }
    // The text of the item's own first element named `name`; null when there is none.
    QString itemText(int item, Name name) const
    {
        const int i = nextOfItem(item, item, name);
        return i < 0 ? QString() : text(i);
    }

private:
    // The elements whose first descendants the reading asks for.
    static bool asks(Name name) { return name == Rss; }

    int newLookup()
    {
        const int lookup = int(m_lookups.size() / NameCount);
        m_lookups.resize(m_lookups.size() + NameCount, -1);
        for (int name = Rss; name < NameCount; ++name)
            m_waiting[name].push_back(lookup);
        return lookup;
    }

    static Name nameOf(QStringView name)
    {
        static const QLatin1String names[] = {QLatin1String("rss"), QLatin1String("channel"),
            QLatin1String("title"), QLatin1String("link"), QLatin1String("description"),
            QLatin1String("image"), QLatin1String("url"), QLatin1String("item"),
            QLatin1String("enclosure"), QLatin1String("pubDate")};
        for (int i = 0; i < int(std::size(names)); ++i) {
            if (name == names[i])
                return Name(i + 1);
        }
        return Other;
    }

    std::vector<Element> m_elements;
    QString m_text;
    // NameCount entries per asking element: the index of its first descendant of each name.
    std::vector<int> m_lookups;
    std::vector<int> m_waiting[NameCount];
    int m_documentLookup = -1;
};

} // namespace

// --- fetching -----------------------------------------------------------------------------------

void cPodcast::LoadFromUrl()
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, &cPodcast::LoadFromUrl, Qt::QueuedConnection);
        return;
    }
    if (feedRequest || m_feedReader) {
        qCDebug(lcRecording) << "cPodcast::LoadFromUrl: a fetch of" << id << "runs already";
        return;
    }
    redirectTried = false;
    if (!isWebAddress(QUrl(url.trimmed()))) {
        qCDebug(lcRecording) << "cPodcast::LoadFromUrl: not an http or https address:"
                             << url.left(200);
        QTimer::singleShot(0, this, [this] { Q_EMIT podcastsFaild(); });
        return;
    }
    feedRequest = new cInternet();
    connect(feedRequest, &cInternet::RequestComplete, this, &cPodcast::ReceivedData);
    feedRequest->GetPage(url.trimmed(), FeedLimit);
}

void cPodcast::ReceivedData()
{
    cInternet *request = feedRequest;
    if (!request || sender() != request)
        return;
    if (request->requestOk) {
        const QByteArray body = request->responseData;
        endFetch();
        startReading(body);
        return;
    }
    if (!redirectTried) {
        // One more try where the failed answer pointed, with a smaller limit.
        redirectTried = true;
        const QString location =
            request->responseHeader.value(QStringLiteral("Location")).trimmed();
        const QUrl target = QUrl(url.trimmed()).resolved(QUrl(location, QUrl::TolerantMode));
        if (!location.isEmpty() && isWebAddress(target)) {
            request->GetPage(target.toString(QUrl::FullyEncoded), RedirectFeedLimit);
            return;
        }
    }
    failFetch();
}

void cPodcast::failFetch()
{
    qCDebug(lcRecording) << "SORRY: cPodcast::ReceivedData() did not succeed.";
    endFetch();
    Q_EMIT podcastsFaild();
}

void cPodcast::endFetch()
{
    if (feedRequest) {
        feedRequest->disconnect(this);
        feedRequest->deleteLater();
        feedRequest = nullptr;
    }
    redirectTried = false;
}

QString cPodcast::decodeFeed(const QByteArray &bytes)
{
    // A UTF-8 byte-order mark (after white space, as some hosts send it) is no text of a feed in
    // whatever charset its declaration names.
    qsizetype start = 0;
    while (start < bytes.size() && QChar::isSpace(uchar(bytes.at(start))) &&
        uchar(bytes.at(start)) < 0x80)
        ++start;
    const QByteArray body = bytes.mid(start, 3) == "\xEF\xBB\xBF" ? bytes.mid(start + 3) : bytes;
    QTextCodec *codec = nullptr;
    const qsizetype declaration = body.indexOf("<?xml");
    if (declaration >= 0) {
        const qsizetype close = body.indexOf('>', declaration);
        const QByteArray head =
            close < 0 ? QByteArray() : body.mid(declaration, close - declaration + 1);
        const qsizetype word = head.indexOf("encoding");
        const qsizetype open = word < 0 ? -1 : head.indexOf('"', word);
        const qsizetype end = open < 0 ? -1 : head.indexOf('"', open + 1);
        if (end > open + 1)
            codec = QTextCodec::codecForName(head.mid(open + 1, end - open - 1).trimmed());
    }
    if (!codec)
        codec = QTextCodec::codecForName("UTF-8");
    return codec->toUnicode(body);
}

// --- reading ------------------------------------------------------------------------------------

void cPodcast::ResetLastErrorData()
{
    lastErrorLine = 0;
    lastErrorColumn = 0;
    lastErrorMessage.clear();
    errorHandler.clear();
}

void cPodcast::StoreParseXMLErrorData(int line, int column, const QString &message)
{
    lastErrorLine = line;
    lastErrorColumn = column;
    lastErrorMessage = message;
    errorHandler.line = QString::number(line);
    errorHandler.column = QString::number(column);
    errorHandler.message = message;
    qCDebug(lcRecording) << "SORRY: Could not parse XML file!";
    qCDebug(lcRecording) << "       Error in line" << line << "  column" << column;
    qCDebug(lcRecording) << "       Message:" << message;
}

struct cPodcast::FeedReading {
    // The podcast when the reading began.
    int id = 0;
    QString url;
    QString titel;
    QString description;
    QString homepage;
    QString logo;
    QString creationtime;
    QString zuletzt_aktualisiert;
    QString autor;
    int channel_id = 0;
    int sprache_id = 0;
    int podcast_status = 0;
    // What came of it: the feed's error (null message: none), whether the text was a feed with
    // a channel, and whether it was stored; the fields above are then the stored ones.
    int errorLine = 0;
    int errorColumn = 0;
    QString errorMessage;
    bool isFeed = false;
    bool stored = false;
};

cPodcast::FeedReading cPodcast::readingOfThis() const
{
    FeedReading r;
    r.id = id;
    r.url = url;
    r.titel = titel;
    r.description = description;
    r.homepage = homepage;
    r.logo = logo;
    r.creationtime = creationtime;
    r.zuletzt_aktualisiert = zuletzt_aktualisiert;
    r.autor = autor;
    r.channel_id = channel_id;
    r.sprache_id = sprache_id;
    r.podcast_status = podcast_status;
    return r;
}

void cPodcast::startReading(const QByteArray &body)
{
    auto reading = std::make_shared<FeedReading>(readingOfThis());
    QThread *reader = QThread::create([reading, body] { readFeed(*reading, decodeFeed(body)); });
    m_feedReader = reader;
    // Gone with this podcast: a reading that outlives it stores its feed and ends unheard.
    connect(reader, &QThread::finished, this, [this, reader, reading] {
        if (m_feedReader == reader)
            m_feedReader = nullptr;
        if (applyReading(*reading))
            Q_EMIT podcastsInserted();
        else
            Q_EMIT podcastsFaild();
    });
    startFeedReader(reader);
}

bool cPodcast::ParseRSS(const QString &text)
{
    FeedReading reading = readingOfThis();
    readFeed(reading, text);
    return applyReading(reading);
}

bool cPodcast::applyReading(const FeedReading &reading)
{
    ResetLastErrorData();
    if (!reading.errorMessage.isNull())
        StoreParseXMLErrorData(reading.errorLine, reading.errorColumn, reading.errorMessage);
    if (reading.stored) {
        id = reading.id;
        titel = reading.titel;
        homepage = reading.homepage;
        description = reading.description;
        logo = reading.logo;
    }
    if (reading.isFeed) {
        folgen_count = -1;
        LoadFolgen();
    }
    startAutomaticDownloads();
    newFolgenCount = -1;
    return reading.stored;
}

void cPodcast::readFeed(FeedReading &r, const QString &text)
{
    auto tree = std::make_unique<FeedTree>();
    QString message;
    if (!tree->read(text, &r.errorLine, &r.errorColumn, &message)) {
        r.errorMessage = message;
        return;
    }
    const int rss = tree->find(-1, FeedTree::Rss);
    const int channel = rss < 0 ? -1 : tree->find(rss, FeedTree::Channel);
    if (rss < 0) {
        r.errorMessage = QStringLiteral("No RSS element found in the XML tree.");
        return;
    }
    if (channel < 0) {
        r.errorMessage =
            QStringLiteral("No channel element found in the RSS element of the XML tree.");
        return;
    }
    r.isFeed = true;
    const QString feedAddress = r.url.trimmed();

    // The channel's own elements: an item's title or its image are no name of the podcast. A
    // channel without a title of its own keeps the podcast's name, else takes its address.
    const int title = tree->findChild(channel, FeedTree::Title);
    const QString ownTitle = title < 0 ? QString() : OutsideText::name(tree->text(title).trimmed());
    if (!ownTitle.isEmpty())
        r.titel = ownTitle;
    else if (r.titel.trimmed().isEmpty())
        r.titel = feedAddress;
    const int link = tree->findChild(channel, FeedTree::Link);
    if (link >= 0)
        r.homepage = tree->text(link).trimmed();
    const int about = tree->findChild(channel, FeedTree::Description);
    if (about >= 0)
        r.description = OutsideText::description(tree->text(about));
    const int image = tree->findChild(channel, FeedTree::Image);
    const int imageUrl = image < 0 ? -1 : tree->findChild(image, FeedTree::Url);
    if (imageUrl >= 0)
        r.logo = tree->text(imageUrl).trimmed();

    // The items not stored before, in document order; the address is the episode's key, over
    // all podcasts, and a stored item never changes. Looked up before the write lock is taken:
    // a long feed must not keep other writers waiting.
    QSqlDatabase db = Database::instance()->connection();
    bool ok = true;
    const QSet<QString> blankKeys = EpisodeAddresses::storedWithBlanks(db, &ok);
    QSqlQuery known(db);
    ok = ok &&
        known.prepare(
            QStringLiteral("select 1 from pdb_podcast_folgen where enclosure_url = :url limit 1"));
    auto isStored = [&known, &blankKeys, &ok](const QString &address) {
        if (blankKeys.contains(address))
            return true;
        known.bindValue(QStringLiteral(":url"), address);
        if (!known.exec()) {
            qCDebug(lcRecording) << "cPodcast::ParseRSS" << known.lastError().text();
            ok = false;
            return true;
        }
        const bool stored = known.next();
        known.finish();
        return stored;
    };
    struct Fresh {
        int item = 0;
        int enclosure = 0;
        QString address;
        QString datum;
        QDate day; // invalid: undated
    };
    std::vector<Fresh> fresh;
    QSet<QString> seen;
    const QUrl base(feedAddress, QUrl::TolerantMode);
    QThread *thread = QThread::currentThread();
    for (int item = channel + 1; ok && item < tree->at(channel).subtreeEnd; ++item) {
        if (tree->at(item).name != FeedTree::Item)
            continue;
        if (thread->isInterruptionRequested()) {
            ok = false;
            break;
        }
        // Of several enclosures (a cover picture beside the sound) the first that is sound or
        // film, else the first.
        int enclosure = -1;
        for (int e = tree->nextOfItem(item, item, FeedTree::Enclosure); e >= 0;
             e = tree->nextOfItem(item, e, FeedTree::Enclosure)) {
            const QXmlStreamAttributes &attributes = tree->at(e).attributes;
            if (!attributes.hasAttribute(QLatin1String("url")))
                continue;
            if (enclosure < 0)
                enclosure = e;
            if (isMediaEnclosure(attributes)) {
                enclosure = e;
                break;
            }
        }
        if (enclosure < 0)
            continue;
        const QString written =
            tree->at(enclosure).attributes.value(QLatin1String("url")).toString();
        // An address relative to the feed is the feed's.
        QString address = written.trimmed();
        const QUrl given(address, QUrl::TolerantMode);
        if (given.isRelative() && !address.isEmpty())
            address = base.resolved(given).toString(QUrl::FullyEncoded);
        if (!isWebAddress(QUrl(address))) {
            qCDebug(lcRecording) << "     FOLGE skipped, not an http or https address:"
                                 << written.left(200);
            continue;
        }
        if (seen.contains(address))
            continue;
        seen.insert(address);
        if (isStored(address))
            continue;
        // Traced for the items stored only: a long feed has more.
        const QString datum = dayOfPublication(tree->itemText(item, FeedTree::PubDate));
        fresh.push_back({item, enclosure, address, datum,
            QDate::fromString(datum, QStringLiteral("yyyyMMdd"))});
    }

    // The newest first, undated ones last, each day in document order; so many and no more.
    std::stable_sort(fresh.begin(), fresh.end(), [](const Fresh &a, const Fresh &b) {
        return a.day.isValid() && (!b.day.isValid() || a.day > b.day);
    });
    if (fresh.size() > size_t(MaxNewEpisodesPerRead)) {
        qCDebug(lcRecording) << "cPodcast::ParseRSS:" << fresh.size() << "new items in the feed of"
                             << feedAddress.left(200) << "; the newest" << MaxNewEpisodesPerRead
                             << "are stored, the others with later readings";
        fresh.resize(size_t(MaxNewEpisodesPerRead));
    }

    // The podcast and its new episodes are stored together or not at all.
    WriteTransaction transaction(db);
    ok = ok && transaction.isActive();
    bool inserted = false;
    const int old = r.id;
    if (ok && r.id == 0) {
        // A new own podcast is numbered and inserted as it stands.
        cPodcast row;
        row.url = r.url;
        row.titel = r.titel;
        row.description = r.description;
        row.homepage = r.homepage;
        row.logo = r.logo;
        row.creationtime = r.creationtime;
        row.zuletzt_aktualisiert = r.zuletzt_aktualisiert;
        row.autor = r.autor;
        row.channel_id = r.channel_id;
        row.sprache_id = r.sprache_id;
        row.podcast_status = r.podcast_status;
        row.folgen_count = 0;
        ok = row.saveRow(db, &inserted);
        r.id = row.id;
    }
    QSqlQuery insert(db);
    ok = ok && insert.prepare(cPodcastFolge::insertSql());
    // Every new item is an unheard episode of this podcast without a file.
    cPodcastFolge episode;
    episode.podcast_id = r.id;
    for (const Fresh &f : fresh) {
        if (!ok)
            break;
        // Another writer may have stored it since the look-up.
        if (isStored(f.address) || !ok)
            continue;
        const QXmlStreamAttributes &attributes = tree->at(f.enclosure).attributes;
        episode.enclosure_url = f.address;
        bool isNumber = false;
        const qint64 length =
            attributes.value(QLatin1String("length")).trimmed().toLongLong(&isNumber);
        episode.enclosure_size = isNumber && length > 0 ? length : 0;
        episode.enclosure_mime_type = attributes.value(QLatin1String("type")).toString();
        const QString itemTitle = tree->itemText(f.item, FeedTree::Title);
        episode.titel = itemTitle.isNull() ? QString() : OutsideText::name(itemTitle.trimmed());
        episode.datum = f.datum;
        episode.description =
            OutsideText::description(tree->itemText(f.item, FeedTree::Description));
        qCDebug(lcRecording) << "     FOLGE:" << episode.enclosure_url.left(200)
                             << episode.enclosure_mime_type << episode.enclosure_size
                             << episode.datum;
        episode.bindRow(insert);
        if (!insert.exec()) {
            qCDebug(lcRecording) << "cPodcast::ParseRSS" << insert.lastError().text();
            ok = false;
        }
    }
    insert.finish();
    known.finish();
    // Only the feed's address and what the feed says: the subscription and the ratings belong
    // to the user and the service, and may change while a feed is read.
    QSqlQuery row(db);
    ok = ok &&
        row.prepare(QStringLiteral(
            "update pdb_podcasts set url = :url, titel = :titel, description = :description, "
            "homepage = "
            ":homepage, logo = :logo, folgen_count = (select count(*) from pdb_podcast_folgen "
            "where podcast_id = :id) where id = :id"));
    if (ok) {
        row.bindValue(QStringLiteral(":url"), r.url.isNull() ? QStringLiteral("") : r.url);
        row.bindValue(QStringLiteral(":titel"), r.titel.isNull() ? QStringLiteral("") : r.titel);
        row.bindValue(QStringLiteral(":description"),
            r.description.isNull() ? QStringLiteral("") : r.description);
        row.bindValue(
            QStringLiteral(":homepage"), r.homepage.isNull() ? QStringLiteral("") : r.homepage);
        row.bindValue(QStringLiteral(":logo"),
            r.logo.isEmpty() ? QStringLiteral("DEF_IMAGE_NO_GENRE") : r.logo);
        row.bindValue(QStringLiteral(":id"), r.id);
        ok = row.exec();
        if (!ok)
            qCDebug(lcRecording) << "cPodcast::ParseRSS" << row.lastError().text();
    }
    row.finish();
    r.stored = ok && transaction.commit();
    if (!r.stored) {
        transaction.rollback();
        qCDebug(lcRecording) << "cPodcast::ParseRSS: storing the feed of" << feedAddress.left(200)
                             << "failed";
        r.id = inserted ? old : r.id;
    } else {
        qCDebug(lcRecording) << "cPodcast::ParseRSS:" << fresh.size() << "new items of"
                             << feedAddress.left(200);
    }
}

QString cPodcast::ParseRSSDateFormat(const QString &pubDate)
{
    const QString result = dayOfPublication(pubDate);
    qCDebug(lcRecording) << result << " - " << pubDate;
    return result;
}

namespace
{

QString dayOfPublication(const QString &pubDate)
{
    // ISO 8601, as Atom and some RSS feeds write it: the day as written, the time and the zone
    // ignored as in the RSS form.
    const QString trimmed = pubDate.trimmed();
    auto digitsAt = [&trimmed](int from, int count) {
        for (int i = from; i < from + count; ++i) {
            if (i >= trimmed.size() || !trimmed.at(i).isDigit() || trimmed.at(i).unicode() > '9')
                return false;
        }
        return true;
    };
    if (digitsAt(0, 4) && trimmed.size() >= 10 && trimmed.at(4) == QLatin1Char('-') &&
        digitsAt(5, 2) && trimmed.at(7) == QLatin1Char('-') && digitsAt(8, 2) &&
        (trimmed.size() == 10 || trimmed.at(10) == QLatin1Char('T') ||
            trimmed.at(10) == QLatin1Char('t') || trimmed.at(10) == QLatin1Char(' '))) {
        const QDate day = QDate::fromString(trimmed.left(10), QStringLiteral("yyyy-MM-dd"));
        if (day.isValid())
            return day.toString(QStringLiteral("yyyyMMdd"));
    }
    QString rest = pubDate;
    const int comma = rest.indexOf(QLatin1Char(','));
    if (comma >= 0)
        rest = rest.mid(comma + 1).trimmed();

    auto takeWord = [&rest]() {
        const int blank = rest.indexOf(QLatin1Char(' '));
        const QString word = blank < 0 ? rest : rest.left(blank);
        rest = blank < 0 ? QString() : rest.mid(blank + 1);
        return word;
    };
    bool isNumber = false;
    int day = takeWord().toInt(&isNumber);
    if (!isNumber)
        day = 0;

    int month = 0;
    const QString name = rest.left(3);
    for (int p = 0; p < ANZAHL_MONATE; ++p) {
        if (name.compare(QLatin1String(MONATE[p]), Qt::CaseInsensitive) == 0) {
            month = p < 12 ? p + 1 : p - 11;
            break;
        }
    }
    takeWord();

    int year = rest.left(4).toInt(&isNumber);
    if (!isNumber || year <= 0 || rest.left(4).trimmed().size() < 4) {
        // Two digits: 70 to 99 are the last century, the others this one.
        const int twoDigits = rest.left(2).toInt(&isNumber);
        const int value = isNumber ? twoDigits : 0;
        year = value > 69 ? 1900 + value : 2000 + value;
    }
    const QString result = QStringLiteral("%1%2%3")
                               .arg(year, 4, 10, QLatin1Char('0'))
                               .arg(month, 2, 10, QLatin1Char('0'))
                               .arg(day, 2, 10, QLatin1Char('0'));
    return result;
}

} // namespace

void cPodcast::startAutomaticDownloads()
{
    if (podcast_status != 1)
        return;
    // 0 (also when missing): the newest episode; 1: every episode without a file; else none.
    const int setting =
        Database::instance()->GetDBSettings(QStringLiteral("PODCAST_SETTING"), true).toInt();
    const QList<cPodcastFolge *> list = GetFolgen();
    if (setting == 0) {
        if (!list.isEmpty() && list.first()->datei_pfad.isEmpty())
            list.first()->DownloadEpisode();
    } else if (setting == 1) {
        for (cPodcastFolge *folge : list) {
            if (folge->datei_pfad.isEmpty())
                folge->DownloadEpisode();
        }
    }
}
