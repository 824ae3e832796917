#pragma once

// A window for driving the edits that open pop-up forms, with a second control to leave them for,
// and the errors that reached the application's display.

#include "Dialogs.h"
#include "TestUtils.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

namespace corvix::test {

struct PopupTestForm {
    // Errors are caught until the window is gone, closing included.
    QStringList shown;
    Override<TExceptionShower> shower{[] { return SetApplicationExceptionShower({}); }, SetApplicationExceptionShower,
                                      [this](const std::exception& e) { shown << QString::fromUtf8(e.what()); }};
    QWidget window;
    QLineEdit* other = new QLineEdit(&window);

    PopupTestForm()
    {
        window.resize(320, 120);
        other->setGeometry(10, 80, 120, 24);
        window.show();
        Activate();
    }
    void Activate()
    {
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    template <class T>
    T* Add(int left, int top, int width = 150)
    {
        auto* control = new T(&window);
        control->setGeometry(left, top, width, 24);
        control->show();
        return control;
    }
    void Enter(QWidget* control)
    {
        other->setFocus();
        control->setFocus();
        QApplication::processEvents();
    }
    void Leave()
    {
        other->setFocus();
        QApplication::processEvents();
    }
    // The pop-up form the window's controls opened, once it is active; null when none is open.
    template <class T>
    T* Popup()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        T* form = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* candidate = qobject_cast<T*>(top); candidate && candidate->isVisible())
                form = candidate;
        if (!form)
            return nullptr;
        EXPECT_TRUE(QTest::qWaitForWindowActive(form));
        return form;
    }
};

}  // namespace corvix::test
