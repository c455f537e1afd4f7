#pragma once

#include "Gallery.h"
#include "SkinTestKit.h"

#include <QPointer>
#include <QTest>
#include <QWidget>

#include <memory>

namespace velmora::test
{

// A shown top-level window, 400 x 300, that the widget under test goes into; the pointer starts
// outside every child.
class Host
{
public:
    Host()
        : window(std::make_unique<QWidget>())
    {
        window->resize(400, 300);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("host window not exposed");
        QTest::mouseMove(window.get(), QPoint(390, 290));
    }

    QWidget *widget() const { return window.get(); }

    // Moves the pointer into the middle of `w`, or out of it to the host's far corner.
    void enter(QWidget *w) const { QTest::mouseMove(w, w->rect().center()); }
    void leave() const { QTest::mouseMove(window.get(), QPoint(390, 290)); }

    std::unique_ptr<QWidget> window;
};

// The synthetic skin and a host window, made afresh for every test function: a test object
// derives from it and calls setUp() in init() and tearDown() in cleanup().
class WidgetFixture
{
protected:
    void setUp()
    {
        kit = std::make_unique<SkinTestKit>();
        host = std::make_unique<Host>();
    }
    void tearDown()
    {
        host.reset();
        kit.reset();
    }

    std::unique_ptr<SkinTestKit> kit;
    std::unique_ptr<Host> host;
};

// A widget's text colour as its palette holds it.
inline QColor textColour(const QWidget *w, QPalette::ColorRole role = QPalette::WindowText)
{
    return w->palette().color(QPalette::Active, role);
}

} // namespace velmora::test
