#pragma once

#include <QByteArray>
#include <QStringList>

class Database;
class StationUpdateContext;

// Reads one station catalogue answer (a page of the catalogue exchange, or the single-channel
// answer) and, when it is the last page, writes it while it is read: the parse runs on a thread
// of its own and hands each finished section (broadcasters, then channels, then streams) to the
// calling thread, which runs that section's writer while the parse reads on (on a single
// processor the calling thread parses too and writes each section in between). Each section's
// records are freed once written, so only the one in hand is held in full. All three writers
// run inside one CatalogueWrite, committed only when the answer arrived whole under one of
// `roots`; a cut, garbled or hostile answer, a failed writer, or sections out of their order
// leave the store exactly as it was.
//
// Records of earlier pages wait in the context's lists and are written together with the last
// page's, as one answer. The answer header (MorePages comes before the first section) decides
// whether this page is the last; `paged` false takes every answer as the last.
//
// Thread: called on the thread whose store connection writes (the request's); the parse thread
// lives only during the call and touches nothing but the document, its handler and the context's
// lists until it hands a section over, which then belongs to the calling thread alone.
class CatalogueAnswer
{
public:
    enum Outcome {
        Unusable, // not whole, under another root, or not in the catalogue's order: nothing written
        MorePagesFollow, // a whole page with more to come: its records wait in the context
        Written, // the answer with every earlier page is committed
        WriteFailed, // a writer failed: everything rolled back
    };

    // Seconds spent on each side, for the benchmark: the parse's read, each writer, the commit.
    struct Times {
        double parse = 0;
        double stations = 0;
        double channels = 0;
        double streams = 0;
        double commit = 0;
    };

    // Where the parse runs: on a thread of its own beside the writers, or on the calling thread,
    // which then writes each section when the parse has gone on to the next. Auto takes a thread
    // when the process may run on more than one processor.
    enum class Threading { Auto, Separate, Inline };
    static void setThreading(Threading threading);

    // Reads `document` into `context` (records, header values, paging values) and writes it to
    // `store` as described above. The document is released once read.
    static Outcome read(QByteArray document, const QStringList &roots,
        StationUpdateContext *context, Database *store, bool paged, Times *times = nullptr);
};
