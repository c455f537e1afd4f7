#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class Label;
class QHBoxLayout;
class QVBoxLayout;

// The action labels at the bottom of a detail page's right column: head actions above two
// columns of actions, each an icon and a text wired to a slot of the page.
//
// Thread: GUI thread only.
class DetailFunctionWidget : public QWidget
{
    Q_OBJECT

public:
    enum LabelTyp { Head = 0, Left = 1, Right = 2 };

    explicit DetailFunctionWidget(QWidget *parent = nullptr);

    // Creates the action label, connects its clicked() to `slot` of `receiver` (no connection
    // without a slot) and places it; a later head action stands above an earlier one.
    Label *AddLabel(LabelTyp typ, int resourceId, const QString &text, const QString &toolTip,
        const char *slot, QObject *receiver);
    void initializeLabel(Label *label, int resourceId, const QString &toolTip);
    // The shorter column gets a stretch at its end.
    void AdjustLayouts();
    void Clear();

    const QList<Label *> &labels() const { return m_labels; }
    QVBoxLayout *leftColumn() const { return m_left; }
    QVBoxLayout *rightColumn() const { return m_right; }
    QVBoxLayout *outerColumn() const { return m_outer; }

private:
    QList<Label *> m_labels;
    QVBoxLayout *m_outer = nullptr;
    QVBoxLayout *m_left = nullptr;
    QVBoxLayout *m_right = nullptr;
    QHBoxLayout *m_columns = nullptr;
};
