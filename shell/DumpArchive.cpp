/*
 * Reads and writes the dump's zip archive wholly in memory through QuaZip. read() walks the
 * members once, stops at the first one it cannot accept, and hands out the texts only after every
 * table was found; readMember inflates one member under the size cap. create() is the counterpart
 * and deflates the members it is given, without comparing their names or sizes with the rules
 * read() applies. Both return false with the reason in the error string.
 */
#include "shell/DumpArchive.h"

#include <QBuffer>
#include <QHash>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

namespace
{

// Members are inflated in pieces this large, so the cap is checked as the bytes arrive.
constexpr qint64 ReadChunk = 1024 * 1024;

// Reads the member the archive stands on whole, or fails when it is damaged or larger than
// the cap.
bool readMember(QuaZip *zip, QByteArray *content, QString *error)
{
    // The file object works on the member the zip stands on, so the caller must have positioned
    // the zip first and must not move it until this returns.
    QuaZipFile file(zip);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open the member (%1)").arg(file.getZipError());
        return false;
    }
    content->clear();
    QByteArray chunk(int(ReadChunk), Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(chunk.data(), ReadChunk);
        if (n < 0) {
            *error = QStringLiteral("the member cannot be inflated (%1)").arg(file.getZipError());
            return false;
        }
        if (n == 0)
            break;
        // Tested before the append, so the content never grows past the cap: 64 full chunks of 1
        // MiB make exactly 67108864 bytes and pass, one byte more fails.
        if (content->size() + n > DumpArchive::MaxMemberBytes) {
            *error = QStringLiteral("the member inflates to more than %1 bytes")
                         .arg(DumpArchive::MaxMemberBytes);
            return false;
        }
        content->append(chunk.constData(), int(n));
    }
    file.close();
    // A wrong checksum shows only when the member is closed.
    if (file.getZipError() != UNZ_OK) {
        *error = QStringLiteral("the member is damaged (%1)").arg(file.getZipError());
        return false;
    }
    return true;
}

} // namespace

const QList<DumpArchive::Table> &DumpArchive::tables()
{
    // Built once, on the first call; C++ guards that initialisation against concurrent callers, so
    // any thread may ask for the list.
    static const QList<Table> list = {
        {QStringLiteral("rdb_stations"),
            QStringLiteral("(id int(4) primary key,name varchar(50),homepage varchar(150),typ_id "
                           "int(4),land_id int(4),region_id int(4),logo60 varchar(255),logo190 "
                           "varchar(255));")},
        {QStringLiteral("rdb_channels"),
            QStringLiteral("(id int(4) primary key,station_id int(4),name "
                           "varchar(150),description varchar(255),description_en "
                           "varchar(255),vl_meta_url varchar(255),creationtime "
                           "varchar(14),changetime varchar(14) NOT NULL,on_air_anytime "
                           "int,ratingsum int,ratingcount int);")},
        {QStringLiteral("rdb_streams"),
            QStringLiteral("(id int(4) primary key,channel_id int(4),url varchar(255),format_id "
                           "int(4),quality int,durationconnect int,creationtime "
                           "timestamp,changetime timestamp);")},
        {QStringLiteral("relation_channel_genre"),
            QStringLiteral("(channel_id int(4),genre_id int(4));")},
        {QStringLiteral("relation_channel_sprachen"),
            QStringLiteral("(channel_id int(4),sprachen_id int(4));")},
    };
    return list;
}

bool DumpArchive::read(const QByteArray &archive, QList<Database::TableDump> *out, QString *error)
{
    out->clear();
    // QBuffer wants a modifiable array, so it gets a copy of the const argument. The declaration
    // order matters: the zip is destroyed first, then the buffer, then the bytes they read from.
    QByteArray bytes = archive;
    QBuffer buffer(&bytes);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdUnzip)) {
        *error = QStringLiteral("not a zip archive (%1)").arg(zip.getZipError());
        return false;
    }
    QHash<QString, QByteArray> members;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        const QString name = zip.getCurrentFileName();
        bool known = false;
        // The match is exact and case-sensitive: "rdb_stations.sql" passes, "sub/rdb_stations.sql"
        // does not.
        for (const Table &t : tables())
            known = known || name == t.member();
        // Checked before anything is inflated: an unknown or repeated member ends the reading.
        if (!known) {
            *error = QStringLiteral("an unexpected member: ") + name.left(80);
            return false;
        }
        if (members.contains(name)) {
            *error = QStringLiteral("a member twice: ") + name;
            return false;
        }
        QByteArray content;
        if (!readMember(&zip, &content, error)) {
            *error = name + QStringLiteral(": ") + *error;
            return false;
        }
        // 499999 bytes are refused, 500000 pass.
        if (content.size() < MinMemberBytes) {
            *error = QStringLiteral("%1 holds only %2 bytes").arg(name).arg(content.size());
            return false;
        }
        members.insert(name, content);
    }
    // goToNextFile returns false at the end of the directory and on an error alike; only the error
    // code tells them apart.
    if (zip.getZipError() != UNZ_OK) {
        *error = QStringLiteral("the archive's directory is damaged (%1)").arg(zip.getZipError());
        return false;
    }
    // Foreign and repeated names were refused above, so finding every table here means the archive
    // held exactly these. The output follows tables(), whatever order the members had in the
    // archive.
    for (const Table &t : tables()) {
        if (!members.contains(t.member())) {
            *error = QStringLiteral("the member %1 is missing").arg(t.member());
            out->clear();
            return false;
        }
        out->append(Database::TableDump {t.table, members.value(t.member())});
    }
    return true;
}

bool DumpArchive::create(
    const QList<QPair<QString, QByteArray>> &members, QByteArray *archive, QString *error)
{
    archive->clear();
    QBuffer buffer(archive);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdCreate)) {
        *error = QStringLiteral("cannot create the archive (%1)").arg(zip.getZipError());
        return false;
    }
    for (const auto &member : members) {
        QuaZipFile file(&zip);
        // A short write counts as a failure too, otherwise a truncated member would be archived.
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(member.first), nullptr, 0, Z_DEFLATED,
                Z_DEFAULT_COMPRESSION) ||
            file.write(member.second) != member.second.size()) {
            *error = QStringLiteral("cannot add %1 (%2)").arg(member.first).arg(file.getZipError());
            return false;
        }
        file.close();
        if (file.getZipError() != ZIP_OK) {
            *error = QStringLiteral("cannot add %1 (%2)").arg(member.first).arg(file.getZipError());
            return false;
        }
    }
    // Closing writes the zip's central directory; until then the bytes are no readable archive, so
    // its error decides about success as well.
    zip.close();
    if (zip.getZipError() != ZIP_OK) {
        *error = QStringLiteral("cannot close the archive (%1)").arg(zip.getZipError());
        return false;
    }
    return true;
}
