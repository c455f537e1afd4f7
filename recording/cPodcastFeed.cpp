// The feed side of cPodcast: fetching a podcast's RSS feed, reading it and storing the items not
// seen before, and the downloads a feed update starts.

#include "core/LogCategories.h"
#include "recording/cPodcast.h"

#include "core/HtmlText.h"
#include "core/OutsideText.h"
#include "recording/cPodcastFolge.h"
#include "service/cInternet.h"
#include "store/Database.h"
#include "store/WriteTransaction.h"

#include <QMetaObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextCodec>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QXmlStreamEntityResolver>
#include <QXmlStreamReader>
#include <QtDebug>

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
// The reading asks the document, the rss element, the channel, its image and every item for the
// first descendant of a name. Those answers are collected while the feed is read, in one pass:
// each such element waits, per name, on a stack of the open elements still without a descendant
// of that name, and the next element of that name answers all of them at once. So a feed of items
// nested in items costs no more than a flat one.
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
        // text is decoded already: a piece never splits a surrogate pair.
        qsizetype fed = 0;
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
        for (;;) {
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
    // The text of the first descendant named `name`; null when there is none.
    QString childText(int parent, Name name) const
    {
        const int i = find(parent, name);
        return i < 0 ? QString() : text(i);
    }

private:
    // The elements whose first descendants the reading asks for.
    static bool asks(Name name)
    {
        return name == Rss || name == Channel || name == Image || name == Item;
    }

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
    if (feedRequest) {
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
        const bool read = ParseRSS(decodeFeed(request->responseData));
        endFetch();
        newFolgenCount = -1;
        if (read)
            Q_EMIT podcastsInserted();
        else
            Q_EMIT podcastsFaild();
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

QString cPodcast::decodeFeed(const QByteArray &body)
{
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

bool cPodcast::ParseRSS(const QString &text)
{
    ResetLastErrorData();
    bool result = false;
    auto tree = std::make_unique<FeedTree>();
    int line = 0;
    int column = 0;
    QString message;
    int channel = -1;
    if (!tree->read(text, &line, &column, &message)) {
        StoreParseXMLErrorData(line, column, message);
    } else {
        const int rss = tree->find(-1, FeedTree::Rss);
        channel = rss < 0 ? -1 : tree->find(rss, FeedTree::Channel);
        if (rss < 0) {
            StoreParseXMLErrorData(0, 0, QStringLiteral("No RSS element found in the XML tree."));
        } else if (channel < 0) {
            StoreParseXMLErrorData(0, 0,
                QStringLiteral("No channel element found in the RSS element of the XML tree."));
        } else if (tree->find(channel, FeedTree::Title) < 0) {
            StoreParseXMLErrorData(0, 0,
                QStringLiteral("XML Parser error: No %1 element found.")
                    .arg(QLatin1String("title")));
            channel = -1;
        }
    }

    if (channel >= 0) {
        const int old = id;
        const QString oldTitel = titel;
        const QString oldHomepage = homepage;
        const QString oldDescription = description;
        const QString oldLogo = logo;
        titel = OutsideText::name(tree->childText(channel, FeedTree::Title));
        const int link = tree->find(channel, FeedTree::Link);
        if (link >= 0)
            homepage = tree->text(link);
        const int about = tree->find(channel, FeedTree::Description);
        if (about >= 0)
            description = OutsideText::description(tree->text(about));
        const int image = tree->find(channel, FeedTree::Image);
        const int imageUrl = image < 0 ? -1 : tree->find(image, FeedTree::Url);
        if (imageUrl >= 0)
            logo = tree->text(imageUrl);

        // The podcast and its new episodes are stored together or not at all, and no other slot
        // runs in between.
        QSqlDatabase db = Database::instance()->connection();
        WriteTransaction transaction(db);
        bool inserted = false;
        bool ok = transaction.isActive() && saveRow(db, &inserted);
        QSqlQuery known(db);
        QSqlQuery insert(db);
        ok = ok &&
            known.prepare(QStringLiteral(
                "select 1 from pdb_podcast_folgen where enclosure_url = :url limit 1")) &&
            insert.prepare(cPodcastFolge::insertSql());
        // Every new item is an unheard episode of this podcast without a file.
        cPodcastFolge row;
        row.podcast_id = id;
        for (int item = channel + 1; ok && item < tree->at(channel).subtreeEnd; ++item) {
            if (tree->at(item).name != FeedTree::Item)
                continue;
            const int enclosure = tree->find(item, FeedTree::Enclosure);
            if (enclosure < 0)
                continue;
            const QXmlStreamAttributes &attributes = tree->at(enclosure).attributes;
            if (!attributes.hasAttribute(QLatin1String("url")))
                continue;
            const QString address = attributes.value(QLatin1String("url")).toString();
            if (!isWebAddress(QUrl(address.trimmed()))) {
                qCDebug(lcRecording)
                    << "     FOLGE skipped, not an http or https address:" << address.left(200);
                continue;
            }
            // The address is the episode's key, over all podcasts; a stored item never changes.
            known.bindValue(QStringLiteral(":url"), address);
            if (!known.exec()) {
                qCDebug(lcRecording) << "cPodcast::ParseRSS" << known.lastError().text();
                ok = false;
                break;
            }
            const bool stored = known.next();
            known.finish();
            if (stored)
                continue;
            row.enclosure_url = address;
            bool isNumber = false;
            const qint64 length = attributes.value(QLatin1String("length")).toLongLong(&isNumber);
            row.enclosure_size = isNumber && length > 0 ? length : 0;
            row.enclosure_mime_type = attributes.value(QLatin1String("type")).toString();
            row.titel = OutsideText::name(tree->childText(item, FeedTree::Title));
            row.datum = ParseRSSDateFormat(tree->childText(item, FeedTree::PubDate));
            row.description =
                OutsideText::description(tree->childText(item, FeedTree::Description));
            row.bindRow(insert);
            if (!insert.exec()) {
                qCDebug(lcRecording) << "cPodcast::ParseRSS" << insert.lastError().text();
                ok = false;
            }
        }
        known.finish();
        insert.finish();
        ok = ok && saveEpisodesOn(db);
        result = ok && transaction.commit();
        if (!result) {
            transaction.rollback();
            qCDebug(lcRecording) << "cPodcast::ParseRSS: storing the feed of" << url.left(200)
                                 << "failed";
            // Nothing of the feed was kept, so the podcast stays what it was.
            id = inserted ? old : id;
            titel = oldTitel;
            homepage = oldHomepage;
            description = oldDescription;
            logo = oldLogo;
        }
        tree.reset();
        folgen_count = -1;
        LoadFolgen();
    }

    startAutomaticDownloads();
    newFolgenCount = -1;
    return result;
}

QString cPodcast::ParseRSSDateFormat(const QString &pubDate)
{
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
    qCDebug(lcRecording) << result << " - " << pubDate;
    return result;
}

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
