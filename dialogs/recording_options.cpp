/*
 * Shows a panel of recordings, filled from a query, and deletes the finished ones among those the
 * user marks. The constructor creates the children in initialize(), then fitIntoHome() gives them
 * their final places and renders the background into a pixmap that paintEvent() only copies. The
 * group and its query are fetched once; runSelect() runs that query again when the database
 * reports a changed recording. Construction and the delayed resize both take the panel's place
 * from homeRect().
 */
#include "dialogs/recording_options.h"

#include "browse/models/ListModel.h"
#include "dialogs/RecordingListSource.h"
#include "recording/cSendung.h"
#include "store/Database.h"
#include "store/Log.h"
#include "widgets/Button.h"
#include "widgets/Label.h"
#include "widgets/PlayerPopup.h"
#include "widgets/PopupWidget.h"
#include "widgets/ShellLink.h"
#include "widgets/SkinFrame.h"
#include "widgets/cResourceManager.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace
{

constexpr int kHeaderFont = 31;
constexpr int kActionFont = 33;
constexpr int kCloseButton = 183;
constexpr int kActionGap = 20;

void log(const QString &text)
{
    Log::instance()->writeToFile(text);
}

// The skin's dialog frame over `rect`: corners, edges and, with `fill`, the inner piece.
void drawFrame(QPainter *p, const QRect &rect, bool fill)
{
    // Corner pieces are 163 top left, 162 top right, 166 bottom left and 165 bottom right; edges
    // are 164 top, 169 left, 168 right and 167 bottom; 170 is the inside.
    const auto W = [](int id) { return SkinFrame::width(id); };
    const auto H = [](int id) { return SkinFrame::height(id); };
    const int x = rect.x();
    const int y = rect.y();
    const int w = rect.width();
    const int h = rect.height();
    if (fill)
        SkinFrame::stretch(
            p, QRect(x + W(169), y + H(164), w - W(169) - W(168), h - H(164) - H(167)), 170);
    SkinFrame::corner(p, x, y, 163);
    SkinFrame::corner(p, x + w - W(162), y, 162);
    // Each edge is stretched exactly between its two corners, using each corner's own size, so
    // corners of different sizes leave neither gap nor overlap.
    SkinFrame::stretch(p, QRect(x + W(163), y, w - W(163) - W(162), H(164)), 164);
    SkinFrame::stretch(p, QRect(x, y + H(163), W(169), h - H(163) - H(166)), 169);
    SkinFrame::stretch(p, QRect(x + w - W(168), y + H(162), W(168), h - H(162) - H(165)), 168);
    SkinFrame::corner(p, x, y + h - H(166), 166);
    SkinFrame::corner(p, x + w - W(165), y + h - H(165), 165);
    SkinFrame::stretch(p, QRect(x + W(166), y + h - H(167), w - W(166) - W(165), H(167)), 167);
}

} // namespace

recording_options::recording_options(QWidget *parent)
    : QWidget(parent)
{
    // With this attribute close() also schedules the deletion, so a closed panel must not be used
    // again.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(PanelWidth, PanelHeight);
    closeOtherDialogs();
    initialize();
    fitIntoHome();
    show();
    raise();
    m_view->setFocus(Qt::OtherFocusReason);
}

recording_options::~recording_options() = default;

QRect recording_options::homeRect() const
{
    QWidget *parent = parentWidget();
    if (!parent)
        return QRect(0, 0, PanelWidth, PanelHeight);
    // Over the browse screen's list area, where the lists it stands for are; a main window
    // shows only its skin's parts, so a panel reaching beyond them would be cut off.
    QRect area = parent->rect();
    QWidget *lists = ShellLink::instance()->popupParent();
    // The list widget counts only when it lies inside the parent, which mapTo() requires, and can
    // hold the minimum panel. isVisibleTo() ignores whether the parent itself is shown yet.
    // Otherwise the whole parent is the area.
    if (lists && lists != parent && parent->isAncestorOf(lists) && lists->isVisibleTo(parent) &&
        lists->width() >= MinimumWidth && lists->height() >= MinimumHeight)
        area = QRect(lists->mapTo(parent, QPoint(0, 0)), lists->size());
    // An area of 800 x 600 gives the full 500 x 400. One of 400 x 300 gives 392 x 292, four pixels
    // from each edge. The minimum is applied last and so wins over the margin.
    const int w = std::max(MinimumWidth, std::min(PanelWidth, area.width() - 2 * AreaMargin));
    const int h = std::max(MinimumHeight, std::min(PanelHeight, area.height() - 2 * AreaMargin));
    // The top offset is limited to half the spare height: 600 - 400 leaves 200, so the 40 stands;
    // 300 - 292 leaves 8, so it becomes 4. The inner max() keeps the upper bound from going below
    // 0, which std::clamp does not allow.
    return QRect(area.x() + (area.width() - w) / 2,
        area.y() + std::clamp(TopOffset, 0, std::max(0, area.height() - h) / 2), w, h);
}

QPoint recording_options::homePosition() const
{
    return homeRect().topLeft();
}

void recording_options::closeOtherDialogs()
{
    // One dialog at a time: one left open (the cloud login that the cloud list offers) would
    // otherwise lie under the panel.
    QWidget *window = parentWidget() ? parentWidget()->window() : nullptr;
    if (!window)
        return;
    // onClose() is virtual and may refuse: a web_search whose search is running stays open.
    for (PopupWidget *dialog : window->findChildren<PopupWidget *>()) {
        if (dialog->isVisible())
            dialog->onClose();
    }
    for (recording_options *other : window->findChildren<recording_options *>()) {
        // This panel is already a child of the window here and would otherwise close itself.
        if (other != this)
            other->close();
    }
}

void recording_options::fitIntoHome()
{
    const QRect home = homeRect();
    setFixedSize(home.size());
    move(home.topLeft());
    const int w = home.width();
    const int h = home.height();
    m_header->setGeometry(19, 14, w - 40, 24);
    m_close->move(w - 14 - cResourceManager::instance()->GetResourceWidth(kCloseButton) / 5, 10);
    m_view->setGeometry(15, 50, w - 35, h - 100);
    // Two labels have one gap between them, so the sum starts with it. Widths of 90 and 170 make
    // 280; in a panel 500 wide the first label starts at 110 and the second at 220.
    int total = kActionGap;
    for (Label *action : {m_selectAll, m_delete})
        total += action->width();
    int x = (w - total) / 2;
    for (Label *action : {m_selectAll, m_delete}) {
        action->move(x, h - 10 - action->height());
        x += action->width() + kActionGap;
    }
    // The pixmap takes its size from the widget, so it is made after setFixedSize().
    createBackgroundImage();
    update();
}

void recording_options::initialize()
{
    move(homePosition());
    RecordingListSource *source = RecordingListSource::current();
    // The group stays fixed for the panel's life, so onDelete() looks the ids up in the same kind
    // of store they were listed from.
    m_group = source->currentGroup();

    m_header = new Label(kHeaderFont, tr("Aufnahme-Optionen"), this);
    m_header->setGeometry(19, 14, PanelWidth - 40, 24);
    m_header->setFocusPolicy(Qt::NoFocus);

    m_close = new Button(kCloseButton, this);
    m_close->move(
        PanelWidth - 14 - cResourceManager::instance()->GetResourceWidth(kCloseButton) / 5, 10);
    m_close->setToolTip(tr("TEXT_POPUP_CLOSE"));
    connect(m_close, &Button::clicked, this, &QWidget::close);

    m_model = new ListModel(this);
    m_model->setGroup(m_group);
    m_view = source->createView(this, m_group);
    m_view->setGeometry(15, 50, 465, 300);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setModel(m_model);

    m_selectAll = new Label(kActionFont, tr("Alles markieren"), this);
    m_delete = new Label(kActionFont, tr("Markierte Aufnahmen löschen"), this);
    int total = kActionGap;
    for (Label *action : {m_selectAll, m_delete}) {
        action->setWordWrap(false);
        action->setHoverEnabled(true);
        action->setHandCursor(true);
        // With wrapping off this gives the width of the text on one line, which the centring of
        // the row relies on.
        action->adjustSize();
        total += action->width();
    }
    int x = (PanelWidth - total) / 2;
    for (Label *action : {m_selectAll, m_delete}) {
        action->move(x, PanelHeight - 10 - action->height());
        x += action->width() + kActionGap;
    }
    connect(m_selectAll, &Label::clicked, m_view, &QAbstractItemView::selectAll);
    connect(m_delete, &Label::clicked, this, &recording_options::onDelete);

    // For other groups the query stays empty and the panel opens without rows.
    if (RecordingListSource::isRecordingGroup(m_group))
        m_select = source->perRecordingSelect(m_group);
    if (m_select.isEmpty())
        log(QStringLiteral("recording options: group %1 offers no list of single recordings")
                .arg(int(m_group)));
    runSelect();
    connect(Database::instance(), &Database::updateRecording, this, &recording_options::runSelect);
    connect(
        ShellLink::instance(), &ShellLink::browseResized, this, &recording_options::onParentResize);
}

void recording_options::runSelect()
{
    if (!m_select.isEmpty())
        m_model->setQuery(m_select, m_group);
}

void recording_options::createBackgroundImage()
{
    QPixmap pixmap(size());
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    drawFrame(&p, rect(), true);
    // The second frame surrounds the list: at 500 x 400 it covers 486 x 312 from (7, 45), around
    // the view's 465 x 300 at (15, 50).
    drawFrame(&p, QRect(7, 45, width() - 14, height() - 45 - 43), false);
    p.end();
    m_background = pixmap;
}

void recording_options::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawPixmap(0, 0, m_background);
}

void recording_options::onParentResize()
{
    // Each resize starts its own timer; none replaces an earlier one. Passing this as context
    // drops a pending call when the panel is destroyed.
    QTimer::singleShot(ResizeDelayMs, this, &recording_options::onResize);
}

void recording_options::onResize()
{
    // After a burst of resizes the first call that finds a new place does the work, and the later
    // ones stop here.
    if (geometry() != homeRect())
        fitIntoHome();
}

void recording_options::onDelete()
{
    QList<int> ids;
    // The selection lists cells, not rows, so only column 0 is taken and a row marked across
    // several columns gives its id once. The ids are copied before the question opens, because a
    // database update can refill the model meanwhile.
    for (const QModelIndex &index : m_view->selectionModel()->selectedIndexes()) {
        if (index.column() == 0)
            ids << m_model->data(index.siblingAtColumn(0), Qt::DisplayRole).toInt();
    }
    if (ids.isEmpty())
        return;
    const bool cloud = RecordingListSource::isCloudGroup(m_group);
    QPointer<recording_options> self(this);
    // The guarded pointer turns null if the popup's parent destroys it during exec(), and deleting
    // null does nothing.
    QPointer<PlayerPopup> question = new PlayerPopup(tr("TEXT_POPUP_DELETE_TITEL"),
        cloud ? tr("TEXT_POPUP_ALL_CLOUD_DELETE_TEXT") : tr("TEXT_POPUP_ALL_DELETE_TEXT"),
        PopupWarning, ShellLink::instance()->popupParent(), 0);
    question->addWarningButton(1, tr("TEXT_POPUP_JA"));
    question->addWarningButton(0, tr("TEXT_POPUP_NEIN"));
    const int answer = question->exec();
    delete question.data();
    // The panel may have gone while the question was open.
    if (!self || answer != 1)
        return;

    Database *db = Database::instance();
    for (int id : std::as_const(ids)) {
        // The recording is looked up by id only now, after the question, and one that no longer
        // exists is skipped.
        cSendung *item = cloud ? db->GetCloudSendung(id, false) : db->GetSendung(id, false);
        if (!item)
            continue;
        // Only finished recordings: planned and running ones stay.
        const bool finished =
            cloud ? item->isCloudReadyState() : item->status == cSendung::Recorded;
        if (finished)
            item->DeleteRecording();
    }
    close();
}
