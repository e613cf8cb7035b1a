// The chat's windows through the real Qt view on the offscreen platform: the input box takes
// clicks and typing after the table has been clicked, a bubble is a frameless topmost window cut
// to its picture with the fade's opacity, and screenshots of the chat history, the phrase window
// and a bubble over the table at both screen sizes, kept under the build folder.
#include <gtest/gtest.h>

#include <string>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "chat_fixture.h"
#include "platform/qt/qt_resource_store.h"
#include "platform/qt/qt_view.h"

namespace qfpy::chat::testing {
namespace {

// A seated client on virtual time whose windows the real view shows with the real pictures.
struct ViewedChat : ChatHarness {
    explicit ViewedChat(double scale)
        : ChatHarness(scale)
    {
        // The real bubble pictures, so that shapes and screenshots are the program's own.
        for (int p = 0; p < 4; ++p)
            if (auto bytes = store.Resource("GIF", kSpeakBoxPicture + p))
                platform.resources.Add("GIF", kSpeakBoxPicture + p, platform::Bytes(bytes->begin(), bytes->end()));
        for (ui::Form* form : client.Forms())
            view.Attach(*form);
        main.form.Show();
        QApplication::processEvents();
    }
    QWidget& Widget(const ui::Form& form) { return *view.WidgetOf(form); }

    platform::QtResourceStore store;
    qt::View view{&store};
};

QString ScreenshotPath(const std::string& name)
{
    EXPECT_TRUE(QDir().mkpath(QFPY_SCREENSHOT_DIR));
    return QString(QFPY_SCREENSHOT_DIR) + "/" + QString::fromStdString(name);
}

TEST(ChatView, TheInputBoxTakesClicksAndTypingAfterTheTableWasClicked)
{
    ViewedChat t(1.0);
    QWidget& table = t.Widget(t.main.form);
    QWindow* window = table.windowHandle();
    ASSERT_NE(window, nullptr);
    const QPoint chatCentre(
        t.main.Chat.FormLeft() + t.main.Chat.Width() / 2, t.main.Chat.FormTop() + t.main.Chat.Height() / 2);
    const QPoint tableSpot(t.main.Pic1.FormLeft() + 500, t.main.Pic1.FormTop() + 250);
    ASSERT_EQ(t.main.form.HitTest(tableSpot.x(), tableSpot.y()), &t.main.Pic1);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // A click on the table surface takes the keyboard to the table.
        QTest::mouseClick(window, Qt::LeftButton, {}, tableSpot);
        QApplication::processEvents();
        EXPECT_NE(t.main.form.Focus(), &t.main.Chat);
        // A click on the input box, through the window as a mouse would, puts the caret there.
        QTest::mouseClick(window, Qt::LeftButton, {}, chatCentre);
        QApplication::processEvents();
        EXPECT_EQ(t.main.form.Focus(), &t.main.Chat);
        QTest::keyClicks(QApplication::focusWidget(), "hi");
        EXPECT_EQ(t.main.Chat.Text(), round == 0 ? "hi" : "hihi");
    }
    // Enter sends the line typed in the real edit.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    const auto sent = t.SentChat();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(wire::ChatView(sent[0]).Text(), "甲说道： hihi");

    // A phrase's bubble gives the keyboard back to the input box even though the model thought
    // it had it all along.
    QTest::mouseClick(window, Qt::LeftButton, {}, tableSpot);
    t.Deliver(ChatHarness::Line(1, "乙说道： x", -1, 1, 1));
    QApplication::processEvents();
    EXPECT_EQ(t.main.form.Focus(), &t.main.Chat);
    EXPECT_EQ(QApplication::focusWidget(), t.view.WidgetOf(t.main.Chat)->findChild<QLineEdit*>());
}

// A phrase picked by a double click in the phrase window, which had the keyboard: the table takes
// it back, so that a private line started next is typed into the input box.
TEST(ChatView, AfterAPhraseTheInputBoxTakesTypingAgain)
{
    ViewedChat t(1.0);
    QWidget& table = t.Widget(t.main.form);
    QTest::mouseClick(table.windowHandle(), Qt::LeftButton, {},
        QPoint(t.main.Chat.FormLeft() + t.main.Chat.Width() / 2, t.main.Chat.FormTop() + t.main.Chat.Height() / 2));
    t.Click(t.main.imgword1);
    QApplication::processEvents();
    QWidget& phrases = t.Widget(t.client.phrases.form);
    ASSERT_TRUE(phrases.isVisible());
    phrases.activateWindow();
    auto* list = t.view.WidgetOf(t.client.phrases.List1)->findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->count(), 0);
    list->setFocus();
    QApplication::processEvents();
    const QPoint row = list->viewport()->mapTo(&phrases, list->visualItemRect(list->item(0)).center());
    QTest::mouseDClick(phrases.windowHandle(), Qt::LeftButton, {}, row);
    QApplication::processEvents();
    EXPECT_FALSE(phrases.isVisible());
    ASSERT_EQ(t.SentChat().size(), 1u);

    t.Click(*t.main.Tou[1]);
    QApplication::processEvents();
    auto* edit = t.view.WidgetOf(t.main.Chat)->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), edit);
    if (QWidget* focus = QApplication::focusWidget())
        QTest::keyClicks(focus, "ok");
    EXPECT_EQ(t.main.Chat.Text(), t.chat.PrivatePrefix + "ok");
}

TEST(ChatView, ABackspaceInTheRealEditTakesThePrivatePrefixAway)
{
    ViewedChat t(1.0);
    t.Click(*t.main.Tou[1]);
    QApplication::processEvents();
    auto* edit = t.view.WidgetOf(t.main.Chat)->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    QTest::keyClicks(edit, "ok");
    edit->setCursorPosition(6);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(t.main.Chat.Text(), "ok");
    EXPECT_EQ(edit->text(), QString("ok"));
    EXPECT_TRUE(t.chat.PrivatePrefix.empty());
}

TEST(ChatView, TheHistoryClosesByAltAndCInItsList)
{
    ViewedChat t(1.0);
    t.Click(*t.main.AnNiu[forms::kBarChat]);
    QApplication::processEvents();
    ASSERT_TRUE(t.Widget(t.client.talk.form).isVisible());
    auto* list = t.view.WidgetOf(t.client.talk.Text1)->findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Alt);
    QTest::keyClick(list, Qt::Key_C);
    QApplication::processEvents();
    EXPECT_FALSE(t.client.talk.form.Visible());
    EXPECT_FALSE(t.Widget(t.client.talk.form).isVisible());
}

// The table as a screen shows it: the table window with every visible bubble drawn over it,
// cut by its mask and blended at its opacity.
QImage Screen(ViewedChat& t)
{
    QImage screen = t.Widget(t.main.form).grab().toImage();
    QPainter painter(&screen);
    for (int p = 0; p < 4; ++p) {
        QWidget& bubble = t.Widget(t.chat.bubbles.Window(p).form);
        if (!bubble.isVisible())
            continue;
        const QPoint at = bubble.pos() - t.Widget(t.main.form).pos();
        painter.save();
        painter.setClipRegion(bubble.mask().translated(at));
        painter.setOpacity(bubble.windowOpacity());
        painter.drawImage(at, bubble.grab().toImage());
        painter.restore();
    }
    return screen;
}

TEST(ChatView, ScreenshotsOfTheHistoryThePhrasesAndABubbleAtBothScales)
{
    const struct {
        double scale;
        const char* size;
    } scales[] = {{1.0, "1024x768"}, {hand::testing::kSmallScale, "800x600"}};
    for (const auto& s : scales) {
        SCOPED_TRACE(s.size);
        ViewedChat t(s.scale);
        t.Deliver(ChatHarness::Line(-1, "连接服务器成功！"));
        t.Deliver(ChatHarness::Line(1, "乙说道： 大家好，今天手气怎么样？"));
        t.Deliver(ChatHarness::Line(0, "甲说道： 还行，快出牌吧"));
        t.Deliver(ChatHarness::Line(2, "你好", 0));
        std::string longLine = "丁说道： ";
        for (int i = 0; i < 30; ++i)
            longLine += "长";
        t.Deliver(ChatHarness::Line(3, longLine));

        // The chat history.
        t.Click(*t.main.AnNiu[forms::kBarChat]);
        QApplication::processEvents();
        QWidget& talk = t.Widget(t.client.talk.form);
        ASSERT_TRUE(talk.isVisible());
        EXPECT_TRUE(talk.windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_NEAR(talk.windowOpacity(), 1.0, 0.01); // side windows are opaque
        EXPECT_TRUE(talk.grab().save(ScreenshotPath(std::string("chat_history_") + s.size + ".png")));

        // The phrase window on list 2.
        t.Click(t.main.imgword2);
        QApplication::processEvents();
        QWidget& phrases = t.Widget(t.client.phrases.form);
        ASSERT_TRUE(phrases.isVisible());
        EXPECT_FALSE(talk.isVisible());
        EXPECT_TRUE(phrases.grab().save(ScreenshotPath(std::string("chat_phrases_") + s.size + ".png")));
        t.Click(t.client.phrases.Label1);

        // A bubble for the left player, a second into its fade (opaque at its peak).
        t.Deliver(ChatHarness::Line(1, "乙说道： 快点出牌吧，别睡着了！", -1, 1, 2));
        t.RunFor(1000);
        QApplication::processEvents();
        QWidget& bubble = t.Widget(t.chat.bubbles.Window(1).form);
        ASSERT_TRUE(bubble.isVisible());
        EXPECT_TRUE(bubble.windowFlags() & Qt::FramelessWindowHint);
        EXPECT_TRUE(bubble.windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_NEAR(bubble.windowOpacity(), 208 / 255.0, 0.01);
        // The window is cut to the bubble: its corner (the key colour) is outside, the body in.
        const QRegion mask = bubble.mask();
        ASSERT_FALSE(mask.isEmpty());
        EXPECT_FALSE(mask.contains(QPoint(0, 0)));
        EXPECT_FALSE(mask.contains(QPoint(bubble.width() - 1, bubble.height() - 1)));
        EXPECT_TRUE(mask.contains(QPoint(bubble.width() / 2, bubble.height() / 2)));
        EXPECT_EQ(bubble.size(), QSize(200, 100));
        EXPECT_TRUE(Screen(t).save(ScreenshotPath(std::string("chat_bubble_") + s.size + ".png")));
    }
}

} // namespace
} // namespace qfpy::chat::testing
