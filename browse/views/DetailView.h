#pragma once

#include <QRect>
#include <QWidget>

class Button;
class Label;
class QVariantAnimation;

// A detail page of the browse screen: it shows one item of the current list (its id and the
// part, 0 for the item itself, n for its n-th episode) over the list area, zooms in from the
// list row and back, and steps to the neighbouring rows with its two arrow buttons. This page is
// the plain one every kind shares: the item's id and part as text; the kinds' own pages build on
// the same names.
//
// Thread: GUI thread only.
class DetailView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int ZoomMs = 400;

    explicit DetailView(QWidget *parent = nullptr);
    ~DetailView() override;

    // The row of the current list the page shows; the browse screen sets and reads it.
    int row = 0;

    // Builds the page's parts; called once after construction.
    virtual void initialize();
    // Shows part `part` (0 the item) of item `id`.
    virtual void SetId(int id, int part = 0);
    int id() const { return m_id; }
    int part() const { return m_part; }
    // Lays the page out again at its size.
    virtual void refresh();
    // Centres the arrow buttons at the page's right edge.
    virtual void centerButtons();
    virtual void scrollTop();
    void setButtonsVisible(bool visible);
    // Shows (true) or hides the content while a zoom runs.
    virtual void visibleContent(bool visible);
    // Zooms from `rect` (in the parent's coordinates) to the parent's contents rectangle, or back
    // from there to `rect`; animFinishForVisble() or animFinished() follows the end.
    virtual void initializeAnimation(bool zoomIn, QRect rect);
    bool isZooming() const;

    // The arrow buttons: next (down) and back (up).
    Button *nextButton() const { return m_next; }
    Button *backButton() const { return m_back; }
    Label *contentLabel() const { return m_content; }

Q_SIGNALS:
    void animFinishForVisble();
    void animFinished();
    void nextClicked();
    void backClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    Button *m_next = nullptr;
    Button *m_back = nullptr;
    Label *m_content = nullptr;
    QVariantAnimation *m_zoom = nullptr;
    int m_id = 0;
    int m_part = 0;
};
