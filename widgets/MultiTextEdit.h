#pragma once

#include <QTextEdit>

// The multi-line text field of dialogs, in the shared skin font and the skin's scroll bars.
//
// Thread: GUI thread only.
class MultiTextEdit : public QTextEdit
{
    Q_OBJECT

public:
    MultiTextEdit(int fontId, const QString &text, QWidget *parent);
};
