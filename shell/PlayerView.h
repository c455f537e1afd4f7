#pragma once

#include "skin_interface/SkinInterface.h"

#include <QBitmap>
#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

class Button;
class HoverWidget;
class Label;
class SpectrumAnalyzer;
class Timebar;
class Volume;
class followWindow;

// The player bar of the main window. The skin plug-in's SetupElements builds it through the
// layout operations; the view keeps what was built in three registries (buttons, labels, layout
// parameters) through which the rest of the program reaches the controls.
//
// Thread: GUI thread only.
class PlayerView : public QWidget, public cSkinLayoutInterface
{
    Q_OBJECT

public:
    explicit PlayerView(QWidget *parent = nullptr);
    ~PlayerView() override;

    // --- skin layout operations --------------------------------------------------------------
    void SetDimensionMainWindow(int minWidth, int minHeight, int maxWidth, int maxHeight) override;
    int AddButton(int id, int x, int y, void *unused, bool toggle) override;
    int AddLabel(int id, int fontId, bool hover, QRect rect, Qt::Alignment alignment) override;
    void SetParam(const QString &key, const QString &value) override;
    int SetEquilizer(int x, int y) override;
    int SetTimebar(int x, int y) override;
    int SetVolume(int x, int y) override;
    int AddExtraButton(int id, int x, int y, bool toggle) override;

    // --- what the rest of the program reads -------------------------------------------------
    // The stored value, or a null text for a key the skin did not set.
    QString GetParam(const QString &key) const;
    // A parameter's comma-separated numbers (a part that is not a number reads as 0).
    QList<int> GetParamNumbers(const QString &key) const;
    // How wide the view shows itself while the browse screen is hidden: up to where that screen
    // begins, at most `pictureWidth`.
    int ownWidthAlone(int pictureWidth) const;
    // Buttons only; the time bar is timebar().
    Button *GetButton(int id) const;
    Label *GetLabel(int id) const;
    Timebar *timebar() const { return m_timebar; }
    Volume *volumeSlider() const { return m_volume; }
    QPoint equaliserPos() const { return m_equaliserPos; }
    // The level display, made by createEquilizer once the view shows; the view owns it.
    QPointer<SpectrumAnalyzer> spectrumDisplay;

    void SetText(int id, const QString &text);
    void init();
    void createBackgroundImage(bool browseShown);
    // Nothing to register on this platform: the desktop entry names the link scheme.
    void RegisterVLProtokoll() { }

    const QPixmap &backgroundPixmap() const { return m_background; }
    const QPixmap &maskPixmap() const { return m_maskPixmap; }
    // The action panel of the playing item and its holder over the view, or null.
    HoverWidget *actionPanel() const;
    QWidget *actionPanelHolder() const;

    // The pixels of `picture` whose alpha is not 0, as a widget or window mask.
    static QBitmap shapeOf(const QImage &picture);

    // The tooltip and accessible-name key of a main-view button ("" for ids without one).
    static const char *buttonTextKey(int id);

public Q_SLOTS:
    // The action panel of the playing item (`type` a PlayerControl::playtyp): the station,
    // broadcast, cloud recording or podcast menu, closed as a tab at the skin's action-panel
    // place. The open panel of the same item stays where its kind still fits; kinds without a
    // panel (local files, unknown kinds) only close the open one.
    void initHoverWidget(int currentRow = -1, int type = 0);
    void openHoverWidget();
    void createEquilizer();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setupButton(Button *button, int id, int x, int y, bool toggle);
    // Whether the open panel already serves item `id` played as `type`.
    bool keepsPanel(int id, int type) const;
    void removeActionPanel();
    // The row menu of the kind that `type` plays, for item `id`, inside `holder`; null for
    // kinds without one.
    static HoverWidget *createPanel(int type, int id, QWidget *holder);

    QPixmap m_background;
    QPixmap m_maskPixmap;
    QBitmap m_maskBitmap;
    Timebar *m_timebar = nullptr;
    Volume *m_volume = nullptr;
    QPoint m_equaliserPos;
    QPointer<followWindow> m_actionHolder;
    QPointer<HoverWidget> m_actionPanel;
    QHash<int, Button *> m_buttons;
    QHash<int, Label *> m_labels;
    QHash<QString, QString> m_params;
};
