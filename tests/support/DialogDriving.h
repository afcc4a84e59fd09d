// Driving the real dialogs as an auditor does: the dialog on screen and
// active before a key or a click, and a click only on a button that is on.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QWidget>

namespace pellmor::test {

inline bool showActive(QWidget& form)
{
    form.show();
    QApplication::setActiveWindow(&form);
    return QTest::qWaitForWindowActive(&form);
}

// A button that is off fails the test: the auditor could not have clicked it.
inline void click(QAbstractButton* button)
{
    QVERIFY(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace pellmor::test
