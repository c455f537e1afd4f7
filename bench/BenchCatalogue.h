#pragma once

#include <QByteArray>

class Database;

// A station catalogue answer read and written as the catalogue update does it (CatalogueAnswer:
// the parse on a thread of its own, the three writers in one transaction while it reads on); the
// seconds of each side. The steps overlap: the parse's seconds run beside the writers'. Main
// thread, on the store's own connection.
class BenchCatalogue
{
public:
    struct Steps {
        bool ok = false; // the whole answer read and every writer succeeded
        double parse = 0;
        double stations = 0;
        double channels = 0;
        double streams = 0;
        double commit = 0; // the one commit of all three writers
    };

    static Steps write(Database &db, const QByteArray &answer);
};
