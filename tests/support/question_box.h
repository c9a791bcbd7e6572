#pragma once
// Answers a real question box, for tests of what a box that takes the focus does to a window.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

// Once the next question box is up and has taken the focus from Focused, notes its text in Asked
// and presses Button.
inline void AnswerNextQuestionBox(QObject* Context, QPointer<QWidget> Focused, QMessageBox::StandardButton Button,
                                  QString& Asked)
{
    QTimer::singleShot(0, Context, [Focused, Button, &Asked] {
        QMessageBox* box = nullptr;
        QTest::qWaitFor([&] { return (box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())); }, 5000);
        if (!box)
            return;
        QTest::qWaitFor([&] { return !Focused || !Focused->hasFocus(); }, 1000);
        Asked = box->text();
        box->button(Button)->click();
    });
}
