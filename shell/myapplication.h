#pragma once

#include <QApplication>

// The program's application object: an open request for a "vlradio" address becomes an extern
// command with its doubly encoded separators ("%257C", "%257c") turned into "|".
//
// Thread: GUI thread.
class myapplication : public QApplication
{
    Q_OBJECT

public:
    myapplication(int &argc, char **argv);

    // The separators a link or an argument may carry doubly encoded.
    static QString plainSeparators(QString text);

protected:
    bool event(QEvent *e) override;
};
