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

} // namespace velmora::test
