// The program's boxes show their text as it is: a value from a file, a recorder or a file name in it
// that looks like markup is never rendered as markup.
#include "project/user_prompts.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Filled in by the polling timer; the defaults stay if no box appears or its label is not found.
struct TSeenBox {
    bool Shown = false;
    Qt::TextFormat Format = Qt::AutoText;
    Qt::TextFormat LabelFormat = Qt::AutoText;
    QString LabelText;
};

// Notes what the next box showed and closes it with its escape button (or its only one).
void CloseNextBox(TSeenBox& Seen)
{
    // Started before the box is shown, since showing it blocks in a modal loop; the timer fires
    // inside that loop. It is freed with deleteLater once it has closed a box.
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &Seen] {
        // Until the box is up there is no modal widget, so the timer returns and tries again 5 ms
        // later.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        Seen.Shown = true;
        Seen.Format = box->textFormat();
        // If no label has this object name, LabelFormat and LabelText keep their defaults and the
        // checks on them fail.
        if (const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            Seen.LabelFormat = label->textFormat();
            Seen.LabelText = label->text();
        }
        // For the question with Cancel, the escape button is expected to give
        // TPromptAnswer::Cancel.
        QAbstractButton* button = box->escapeButton() ? box->escapeButton() : box->buttons().constFirst();
        button->click();
        poll->deleteLater();
    });
    poll->start();
}

const struct {
    const char* Name;
    QString Text;
} HostileTexts[] = {
    {"markup", QStringLiteral("Delete recorder no. <h1>FINE</h1>?")},
    {"markup at the start", QStringLiteral("<h1>FINE</h1> was added")},
    {"markup left open", QStringLiteral("Serial number: <i><!-- \rRelease: 1.2")},
    {"entity", QStringLiteral("Recorder No. &lt;h1&gt; &amp; more")},
    {"direction override", QStringLiteral("Cannot open database:\r/p/a") + QChar(0x202E) + QStringLiteral("3dk.txt")},
    {"tabs and line breaks", QStringLiteral("a\tb\nc\r\nd")},
    {"NUL", QStringLiteral("A") + QChar(0) + QStringLiteral("B")},
    {"6,000 characters", QString(6000, 'A')},
};

}  // namespace

TEST(QtUserPrompts, EveryBoxShowsItsTextAsPlainText)
{
    TQtUserPrompts prompts;
    const std::pair<const char*, std::function<void(const QString&)>> kinds[] = {
        {"Message", [&](const QString& Text) { prompts.Message(Text); }},
        {"Information", [&](const QString& Text) { prompts.Information(Text); }},
        {"Warning", [&](const QString& Text) { prompts.Warning(Text); }},
        {"Error", [&](const QString& Text) { prompts.Error(Text); }},
        {"Question", [&](const QString& Text) { prompts.Question(Text, false); }},
        {"Question with Cancel", [&](const QString& Text) { EXPECT_EQ(prompts.Question(Text, true), TPromptAnswer::Cancel); }},
    };
    // Every kind of box is shown once with each hostile text, so 6 kinds times 8 texts gives 48
    // boxes.
    for (const auto& [kind, show] : kinds)
        for (const auto& hostile : HostileTexts) {
            SCOPED_TRACE(std::string(kind) + ", " + hostile.Name);
            // A fresh record and timer for each box, so nothing seen for one case carries over to
            // the next.
            TSeenBox seen;
            CloseNextBox(seen);
            show(hostile.Text);
            // A box that never appeared stops the test here, before the defaults are checked.
            ASSERT_TRUE(seen.Shown);
            EXPECT_EQ(seen.Format, Qt::PlainText);
            EXPECT_EQ(seen.LabelFormat, Qt::PlainText);
            // Compared with what ShownMessageText makes of the input, not with the raw input.
            EXPECT_EQ(seen.LabelText, ShownMessageText(hostile.Text));
        }
}
