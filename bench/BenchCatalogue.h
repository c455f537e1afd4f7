#pragma once

#include <QByteArray>

class Database;

// A station catalogue answer parsed and written through the three station writers, as the
// catalogue update does it; the seconds of each step. Main thread, on the store's own connection.
class BenchCatalogue
{
public:
    struct Steps {
        bool ok = false; // the whole answer read and every writer succeeded
        double parse = 0;
        double stations = 0;
        double channels = 0;
        double streams = 0;
    };

    static Steps write(Database &db, const QByteArray &answer);
};
