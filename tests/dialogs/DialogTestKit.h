#pragma once

// Header-only: it reaches the main library, which the support library does not link.

#include "../widgets/RecordingShellLink.h"
#include "../widgets/SkinTestKit.h"
#include "Gallery.h"
#include "ServiceTestEnvironment.h"

#include "widgets/Font.h"
#include "widgets/Label.h"
#include "widgets/LineEdit.h"
#include "widgets/PlayerPopup.h"
#include "widgets/PopupWidget.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <memory>

namespace velmora::test
{

// The text of the first element `name` of a request document; "<none>" when it has none.
inline QString element(const QByteArray &document, const char *name)
{
    const QByteArray open = QByteArray("<") + name + ">";
    const qsizetype from = document.indexOf(open);
    if (from < 0)
        return QStringLiteral("<none>");
    const qsizetype start = from + open.size();
    return QString::fromUtf8(
        document.mid(start, document.indexOf(QByteArray("</") + name + ">", start) - start));
}

// One page of a programme-guide answer with an item per programme-guide id.
inline QByteArray guidePage(int page, int more, const QList<int> &ids)
{
    QByteArray items;
    for (int id : ids)
        items +=
            QStringLiteral("<item ch_id=\"3\" send_id=\"%1\" orig=\"o\"><zeit "
                           "datum=\"20300501%2\" dauer=\"1800\"/><sendung name=\"S%1\"/></item>")
                .arg(id)
                .arg(1000 + id)
                .toUtf8();
    return "<?xml version=\"1.0\"?><UpdateSendungenResp><Page>" + QByteArray::number(page) +
        "</Page><MorePages>" + QByteArray::number(more) + "</MorePages><items>" + items +
        "</items></UpdateSendungenResp>";
}

// What every item-dialog test needs: the service double and the process-wide store (through
// ServiceTestEnvironment), the synthetic skin, a shown main window and, inside it, the widget
// the shell names as the browse screen's popup parent. No translator is installed, so every
// text is its key.
class DialogTestKit
{
public:
    DialogTestKit()
        : env(std::make_unique<ServiceTestEnvironment>())
        , skin(std::make_unique<SkinTestKit>())
        , window(std::make_unique<QWidget>())
        , link(std::make_unique<RecordingShellLink>())
    {
        window->resize(500, 400);
        popupParent = new QWidget(window.get());
        popupParent->setGeometry(0, 0, 500, 400);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("dialog test window not exposed");
        link->main = window.get();
        link->popupParentWidget = popupParent;
    }

    ~DialogTestKit()
    {
        closeAllPopups();
        link.reset();
        window.reset();
        skin.reset();
    }

    // Opens a dialog the way its creators do.
    template<class Dialog> static Dialog *open(Dialog *dialog)
    {
        dialog->init();
        dialog->show();
        return dialog;
    }

    // The shown message popups whose title is `title` (a key).
    static QList<PlayerPopup *> popups(const QString &title = QString())
    {
        QList<PlayerPopup *> found;
        for (QWidget *w : QApplication::allWidgets()) {
            auto *popup = qobject_cast<PlayerPopup *>(w);
            if (popup && popup->isVisible() &&
                (title.isNull() ||
                    popup->titleLabel()->text().compare(title, Qt::CaseInsensitive) == 0))
                found << popup;
        }
        return found;
    }
    static PlayerPopup *waitForPopup(const QString &title, int timeoutMs = 5000)
    {
        PlayerPopup *popup = nullptr;
        const bool found = QTest::qWaitFor(
            [&] {
                const QList<PlayerPopup *> list = popups(title);
                popup = list.isEmpty() ? nullptr : list.last();
                return popup != nullptr;
            },
            timeoutMs);
        return found ? popup : nullptr;
    }
    static QString popupText(PlayerPopup *popup)
    {
        return popup ? popup->textLabel()->accessibleName() : QString();
    }
    static void closeAllPopups()
    {
        for (PlayerPopup *popup : popups())
            popup->closePopup();
        if (!QTest::qWaitFor([] { return popups().isEmpty(); }, 3000))
            qWarning("message popups still shown");
    }

    static void clickFooter(PopupWidget *dialog)
    {
        QTest::mouseClick(dialog->actionLabel(), Qt::LeftButton);
    }
    // Whether the dialog was deleted within the time.
    template<class T> static bool waitGone(const QPointer<T> &dialog, int timeoutMs = 5000)
    {
        return QTest::qWaitFor([&] { return dialog.isNull(); }, timeoutMs);
    }
    // Types into a field the way a user does (validators apply).
    static void type(QWidget *field, const QString &text)
    {
        field->setFocus();
        bool ascii = true;
        for (const QChar c : text)
            ascii = ascii && c.unicode() < 0x80;
        auto *line = qobject_cast<QLineEdit *>(field);
        // Key events carry ASCII only; other letters go in as the input method would put them.
        if (ascii || !line)
            QTest::keyClicks(field, text);
        else
            line->insert(text);
    }

    // The marks of a wrong row.
    static bool labelMarked(const Label *label)
    {
        const QColor error = SyntheticSkin::font(35).colorNormal;
        return label->palette().color(QPalette::Active, QPalette::WindowText) == error;
    }
    static bool fieldMarked(const LineEdit *field)
    {
        return field->styleSheet().contains(QLatin1String("#cc0000"));
    }

    void clearRecords() { env->freshService(); }

    std::unique_ptr<ServiceTestEnvironment> env;
    std::unique_ptr<SkinTestKit> skin;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<RecordingShellLink> link;
    QPointer<QWidget> popupParent;
};

} // namespace velmora::test
