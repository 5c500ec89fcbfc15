/*
 * Drives the mail reader through a real window with a message list and a body pane, and checks
 * what the user would see. Each test writes folders into a temporary home, opens one through
 * ReaderWindow, acts by click, key or command, and compares the list, body, title, status and read
 * flags. Showing a message goes through posted messages, so the tests call Pump after an action
 * before they look at the result. The posted messages are also recorded, and an unchanged count
 * shows that an action displayed nothing.
 */
#include "mavo3/reader/mail_reader.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetricsF>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include "mavo3/reader/fixed_font.h"
#include "mavo3/reader/list_order.h"
#include "mavo3/reader/reader_texts.h"
#include "mavo3/res/command_ids.h"
#include "mavo3/res/private_messages.h"
#include "mavo3/store/index_entry.h"
#include "platform/encoding.h"
#include "platform/qt/text.h"
#include "reader_gui_fixture.h"

namespace mavo {
namespace {

using testing::Message;
using testing::ReaderWindow;
using testing::SimpleMessage;
using testing::TestHome;

// Follows the message count in the window title, as in "inbox[3]通". It is converted because the
// title is compared as Shift_JIS.
const std::string kTsu = Utf8ToSjis("通");

// Makes a Date header value in February 1998: Date(3, 2, 0) gives "Tue, 3 Feb 1998 02:00:00
// +0900". The weekday is the same text for any day, so messages differ by day and time alone.
std::string Date(int day, int hour, int minute, int second = 0) {
    char buf[64];
    snprintf(buf, sizeof buf, "Tue, %d Feb 1998 %02d:%02d:%02d +0900", day, hour, minute, second);
    return buf;
}

// n messages "subject k" from "sender k", one a day apart (newest last).
std::vector<std::string> Numbered(int n) {
    // The day starts again after 28: k = 27 is 28 Feb, but k = 28 is 1 Feb at 04:00. Dates rise
    // with k for up to 28 messages; the larger folders below rely on mailbox order instead.
    std::vector<std::string> out;
    for (int k = 0; k < n; ++k)
        out.push_back(SimpleMessage("sender" + std::to_string(k) + "@x",
                                    "subject " + std::to_string(k), Date(1 + k % 28, k % 24, 0),
                                    "body of " + std::to_string(k) + "\n"));
    return out;
}

// Reads the flag from the store's entry, so a test can check the stored state separately from the
// "R" drawn in the list.
bool IsRead(store::MailStore& s, int m) {
    return (s.Entry(m) & store::ReadFlag) != 0;
}

class MailReaderTest : public ::testing::Test {
  protected:
    TestHome home;
};

TEST_F(MailReaderTest, OpeningAFolderShowsItsLastMessage) {
    home.WriteFolder("inbox", Numbered(3));
    ReaderWindow w(home.Home(), {"inbox"});
    w.Open(0);

    ASSERT_EQ(w.list->Count(), 3);
    EXPECT_EQ(w.list->Caret(), 2);
    EXPECT_EQ(w.list->SelectedPositions(), std::vector<int32_t>{2});
    EXPECT_EQ(w.list->LineText(2).substr(0, 3), "R  ");
    EXPECT_EQ(w.list->LineText(1).substr(0, 3), "   ");
    EXPECT_TRUE(IsRead(w.host.store, 2));
    EXPECT_FALSE(IsRead(w.host.store, 1));
    // Message 2 of Numbered is dated day 1 + 2 at hour 2, hence Date(3, 2, 0). The stored line
    // ends appear as CR LF in the pane.
    EXPECT_EQ(w.body->Text(), "From: sender2@x\r\nSubject: subject 2\r\nDate: " + Date(3, 2, 0) +
                                  "\r\n\r\nbody of 2\r\n");
    EXPECT_EQ(w.host.title, "Mavo3 - inbox[3]" + kTsu + " : subject 2");
    EXPECT_EQ(w.host.status, reader_texts::Ready());
    // MSG_LIST_LOADED(2) then MSG_SHOW_MAIL(2).
    ASSERT_EQ(w.posted.size(), 2u);
    EXPECT_EQ(w.posted[0].message, uint32_t(MSG_LIST_LOADED));
    EXPECT_EQ(PositionParam(w.posted[0].wParam), 2);
    EXPECT_EQ(w.posted[1].message, uint32_t(MSG_SHOW_MAIL));
    EXPECT_EQ(PositionParam(w.posted[1].wParam), 2);
}

TEST_F(MailReaderTest, SelectionToOpenWith) {
    home.WriteFolder("inbox", Numbered(3));
    struct Case {
        int select, caret;
    } cases[] = {{0, 0}, {1, 1}, {-1, 2}, {3, 2}, {99, 2}};
    for (const auto& c : cases) {
        // Each case needs its own window, because opening a folder that is already open does
        // nothing.
        ReaderWindow w(home.Home(), {"inbox"});
        w.Open(0, c.select);
        EXPECT_EQ(w.list->Caret(), c.caret) << c.select;
        EXPECT_EQ(w.reader->Shown().Message(w.host.store), c.caret) << c.select;
    }
}

TEST_F(MailReaderTest, EmptyFolderAndFolderThatCannotOpen) {
    home.WriteFolder("empty", {});
    ReaderWindow w(home.Home(), {"empty", "../bad"});
    w.Open(0);
    EXPECT_EQ(w.list->Count(), 0);
    EXPECT_EQ(w.list->Caret(), -1);
    EXPECT_EQ(w.body->Text(), "");
    EXPECT_EQ(w.host.title, "Mavo3 - empty[0]" + kTsu);
    // An empty folder still posts both messages, the second with position -1 for no message.
    ASSERT_EQ(w.posted.size(), 2u);
    EXPECT_EQ(PositionParam(w.posted[1].wParam), -1);
    for (unsigned c : {cmd::kNextMail, cmd::kPrevMail, cmd::kSortNewest})
        EXPECT_FALSE(ReadingCommandEnabled(c, w.State())) << c;
    // The commands are sent although they are disabled. The reader itself has to ignore them, so
    // the count of posted messages must stay at 2.
    w.reader->HandleCommand(cmd::kPageDown);
    w.reader->HandleCommand(cmd::kPageUp);
    w.reader->HandleCommand(cmd::kNextMail);
    w.Pump();
    EXPECT_EQ(w.posted.size(), 2u);

    w.Open(1);  // a name the store refuses: an empty list with count 0
    EXPECT_EQ(w.list->Count(), 0);
    EXPECT_EQ(w.host.title, "Mavo3 - [0]" + kTsu);
}

TEST_F(MailReaderTest, OpeningTheOpenFolderAgainDoesNothing) {
    home.WriteFolder("inbox", Numbered(3));
    ReaderWindow w(home.Home(), {"inbox"});
    w.Open(0);
    w.Click(0);
    w.Pump();
    const size_t posted = w.posted.size();
    w.Open(0, 2);
    EXPECT_EQ(w.posted.size(), posted);
    EXPECT_EQ(w.list->Caret(), 0);
}

// The sizes sit on both sides of the limits: sorting works from 2 to 332 messages, while 1 and 333
// leave the list in mailbox order with the sort commands disabled.
TEST_F(MailReaderTest, FoldersWithoutListKeysStayInMailboxOrder) {
    struct Case {
        int n;
        bool sortable;
    } cases[] = {{1, false}, {2, true}, {332, true}, {333, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        // Dates rising with the message number, so that order 4 reverses
        // the list where it applies.
        std::vector<std::string> messages;
        // One message an hour keeps the dates distinct and rising: the last of 333, k = 332, falls
        // on day 1 + 13 at hour 20, still within February.
        for (int k = 0; k < c.n; ++k)
            messages.push_back(
                SimpleMessage("s@x", "m" + std::to_string(k), Date(1 + k / 24, k % 24, 0)));
        home.WriteFolder("f", messages);
        ReaderWindow w(home.Home(), {"f"}, kSortNewest);
        w.Open(0);
        ASSERT_EQ(w.list->Count(), c.n);
        for (int order = 0; order < kSortOrderCount; ++order) {
            const unsigned command = CommandOfSortOrder(order);
            EXPECT_EQ(ReadingCommandEnabled(command, w.State()), c.sortable);
            // The chosen order stays checked even where sorting is disabled, since the setting
            // belongs to the host and not to the folder.
            EXPECT_EQ(ReadingCommandChecked(command, w.State()), order == kSortNewest);
        }
        if (!c.sortable) {
            for (int p = 0; p < c.n; p += 37)
                EXPECT_NE(w.list->LineText(p).find(" m" + std::to_string(p)), std::string::npos);
            w.reader->HandleCommand(cmd::kSortOldest);
            EXPECT_EQ(w.host.sortType, kSortNewest);  // nothing happens
        } else {
            // Newest first: the last message of the mailbox comes first.
            EXPECT_NE(w.list->LineText(0).find(" m" + std::to_string(c.n - 1)), std::string::npos);
        }
    }
}

// A sort moves the caret and the selection along with their message, while body and title stay as
// they were. Oldest first gives 2, 3, 0, 1, 4, so message 1 lands on position 3. Sender descending
// gives 0, 3, 1, 2, 4, with bob's two messages oldest first, so it lands on position 2.
TEST_F(MailReaderTest, ReSortKeepsTheCaretMessageAndLeavesTheBody) {
    std::vector<std::string> messages{
        SimpleMessage("carol@x", "Lunch", Date(3, 9, 5, 7)),
        SimpleMessage("bob@x", "Hello", Date(3, 9, 5, 30)),
        SimpleMessage("alice@x", "Re: Hello", Date(1, 23, 59)),
        SimpleMessage("bob@x", "Files", Date(2, 12, 0)),
        SimpleMessage("alice@x", "RE: Re: Hello", Date(4, 8, 0)),
    };
    home.WriteFolder("f", messages);
    ReaderWindow w(home.Home(), {"f"});
    w.Open(0);
    w.Click(1);
    w.Pump();
    ASSERT_EQ(w.reader->Shown().Message(w.host.store), 1);
    const std::string body = w.body->Text();
    const std::string title = w.host.title;
    const size_t posted = w.posted.size();

    struct Case {
        unsigned command;
        int order;
        int position;  // of message 1 afterwards
    } cases[] = {{cmd::kSortNewest, 4, 1},     {cmd::kSortOldest, 1, 3},
                 {cmd::kSortSubject, 3, 1},    {cmd::kSortSenderUp, 2, 3},
                 {cmd::kSortSenderDown, 5, 2}, {cmd::kSortArrival, 0, 1}};
    // The commands run one after another in the same window, so each sort starts from the order
    // left by the one before, and the caret has to follow through all of them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_TRUE(w.reader->HandleCommand(c.command));
        w.Pump();
        EXPECT_EQ(w.host.sortType, c.order);
        EXPECT_TRUE(ReadingCommandChecked(c.command, w.State()));
        EXPECT_EQ(w.list->Caret(), c.position);
        EXPECT_EQ(w.list->SelectedPositions(), std::vector<int32_t>{c.position});
        // After a sort a list position is no longer the message number; MessageAt gives the
        // message that stands on a position.
        EXPECT_EQ(w.host.store.MessageAt(c.position), 1);
        EXPECT_NE(w.list->LineText(c.position).find("Hello"), std::string::npos);
        EXPECT_EQ(w.body->Text(), body);
        EXPECT_EQ(w.host.title, title);
        EXPECT_EQ(w.posted.size(), posted);  // nothing shown again
    }
}

// Moving goes from the caret, not from the selection. A move that succeeds leaves just the new
// line selected, while one refused at either end keeps the selection as it is.
TEST_F(MailReaderTest, NextAndPreviousStopAtTheEndsAndClearSelection) {
    home.WriteFolder("f", Numbered(3));
    ReaderWindow w(home.Home(), {"f"});
    w.Open(0);
    EXPECT_FALSE(ReadingCommandEnabled(cmd::kNextMail, w.State()));
    EXPECT_TRUE(ReadingCommandEnabled(cmd::kPrevMail, w.State()));
    size_t posted = w.posted.size();
    w.reader->HandleCommand(cmd::kNextMail);  // on the last line
    w.Pump();
    EXPECT_EQ(w.posted.size(), posted);

    w.Click(0, /*add=*/true);  // lines 0 and 2 selected, caret 0
    w.Pump();
    ASSERT_EQ(w.list->SelectedCount(), 2);
    EXPECT_FALSE(ReadingCommandEnabled(cmd::kPrevMail, w.State()));
    posted = w.posted.size();
    w.reader->HandleCommand(cmd::kPrevMail);  // on the first line
    w.Pump();
    EXPECT_EQ(w.posted.size(), posted);
    EXPECT_EQ(w.list->SelectedCount(), 2);

    w.reader->HandleCommand(cmd::kNextMail);
    w.Pump();
    EXPECT_EQ(w.list->SelectedPositions(), std::vector<int32_t>{1});
    EXPECT_EQ(w.list->Caret(), 1);
    EXPECT_EQ(w.reader->Shown().Message(w.host.store), 1);
    EXPECT_NE(w.host.title.find("subject 1"), std::string::npos);

    w.Click(2, /*add=*/true);
    w.Pump();
    w.reader->HandleCommand(cmd::kPrevMail);
    w.Pump();
    EXPECT_EQ(w.list->SelectedPositions(), std::vector<int32_t>{1});
    EXPECT_EQ(w.reader->Shown().Message(w.host.store), 1);
}

TEST_F(MailReaderTest, PagingRunsIntoTheNextAndPreviousMessage) {
    std::string longBody;
    for (int i = 0; i < 120; ++i)
        longBody += "line " + std::to_string(i) + "\n";
    home.WriteFolder("f", {SimpleMessage("a@x", "long", Date(1, 1, 0), longBody),
                           SimpleMessage("b@x", "short", Date(2, 1, 0))});
    ReaderWindow w(home.Home(), {"f"});
    w.Open(0, 0);
    ASSERT_EQ(w.reader->Shown().Message(w.host.store), 0);
    const int rows = w.body->PaneHeight() / w.host.listFontHeight;
    ASSERT_GT(rows, 4);

    w.reader->HandleCommand(cmd::kPageDown);
    w.Pump();
    EXPECT_EQ(w.body->FirstVisibleLine(), rows - 3);
    // Ends the loop after a bounded number of pages, so paging that never reaches the next message
    // fails the checks below instead of hanging.
    int guard = 0;
    while (w.reader->Shown().Message(w.host.store) == 0 && ++guard < 100) {
        w.reader->HandleCommand(cmd::kPageDown);
        w.Pump();
    }
    EXPECT_EQ(w.reader->Shown().Message(w.host.store), 1);
    EXPECT_EQ(w.list->Caret(), 1);
    EXPECT_EQ(w.list->SelectedPositions(), std::vector<int32_t>{1});
    EXPECT_TRUE(IsRead(w.host.store, 1));

    // At the end of the last message page down does nothing more.
    const size_t posted = w.posted.size();
    w.reader->HandleCommand(cmd::kPageDown);
    w.Pump();
    EXPECT_EQ(w.posted.size(), posted);

    // Page up at the top goes back to the long message, shown from its top.
    w.reader->HandleCommand(cmd::kPageUp);
    w.Pump();
    EXPECT_EQ(w.reader->Shown().Message(w.host.store), 0);
    EXPECT_EQ(w.body->FirstVisibleLine(), 0);
    // At the top of the first message page up does nothing.
    w.reader->HandleCommand(cmd::kPageUp);
    w.Pump();
    EXPECT_EQ(w.reader->Shown().Message(w.host.store), 0);
}

TEST_F(MailReaderTest, ClickShowsTheLineAndTheReadMarkDoesNotMoveTheList) {
    home.WriteFolder("f", Numbered(60));
    ReaderWindow w(home.Home(), {"f"});
    w.Open(0);
    EXPECT_EQ(w.list->Caret(), 59);
    EXPECT_GT(w.list->TopLine(), 0);  // scrolled towards the last line
    w.list->verticalScrollBar()->setValue(20);
    const int top = w.list->TopLine();
    ASSERT_EQ(top, 20);
    w.Click(24);
    w.Pump();
    EXPECT_EQ(w.reader->Shown().Message(w.host.store), 24);
    EXPECT_EQ(w.list->LineText(24).substr(0, 1), "R");
    // Asks the model as the view does when painting, so a mark that reached the list's own text
    // but not the drawn line would be caught.
    EXPECT_EQ(w.list->Model().data(w.list->Model().index(24), Qt::DisplayRole).toString().left(1),
              "R");
    EXPECT_EQ(w.list->TopLine(), top);
    EXPECT_NE(w.host.title.find(" : subject 24"), std::string::npos);

    // Keyboard moves show the new caret line too.
    QTest::keyClick(w.list, Qt::Key_Down);
    w.Pump();
    EXPECT_EQ(w.reader->Shown().Message(w.host.store), 25);
}

TEST_F(MailReaderTest, LargeFolderBuildsOnlyTheLinesOnShow) {
    home.WriteFolder("big", Numbered(10000));
    ReaderWindow w(home.Home(), {"big"});
    w.Open(0);
    // Painting asks for the lines in view, so it has to happen before the built lines are counted.
    w.window.repaint();
    ASSERT_EQ(w.list->Count(), 10000);
    EXPECT_EQ(w.list->Caret(), 9999);
    EXPECT_EQ(w.list->LineText(9999).substr(0, 1), "R");
    // 10000 messages are far above the 332 that can still be sorted.
    EXPECT_FALSE(ReadingCommandEnabled(cmd::kSortNewest, w.State()));
    int built = 0;
    for (int p = 0; p < 10000; ++p)
        built += w.list->Model().Cache().IsBuilt(p);
    EXPECT_LT(built, 200);
    // Compared after the count, so that asking for a line out of view cannot add to it.
    EXPECT_EQ(w.list->LineText(5), w.host.store.ListLine(5));
}

TEST_F(MailReaderTest, BodyIsScrolledToItsFromLine) {
    // Long header lines before "From:" wrap over several display lines.
    const std::string longValue(400, 'r');
    std::vector<std::string> lines{"Received: " + longValue, "X-Long: " + longValue, "From: a@b",
                                   "Subject: s", ""};
    for (int i = 0; i < 60; ++i)
        lines.push_back("text " + std::to_string(i));
    home.WriteFolder("f", {Message(lines)});
    ReaderWindow w(home.Home(), {"f"});
    w.Open(0);
    // Blocks count from 0 and stand for whole header lines, so "From:" is block 2, after
    // "Received:" and "X-Long:".
    QTextBlock from = w.body->document()->findBlockByNumber(2);
    ASSERT_TRUE(from.text().startsWith(QLatin1String("From: ")));
    // Makes sure that display lines and blocks really differ here. Without wrapping, scrolling by
    // block number would pass the next check as well.
    ASSERT_GT(from.firstLineNumber(), 2);  // the lines before it wrapped
    EXPECT_EQ(w.body->FirstVisibleLine(), from.firstLineNumber());
    // Checks the same thing by pixels: the text in the top left corner of the pane belongs to the
    // "From:" line.
    EXPECT_TRUE(
        w.body->cursorForPosition(QPoint(1, 1)).block().text().startsWith(QLatin1String("From: ")));
}

TEST_F(MailReaderTest, ShowAgainUsesTheNewFilter) {
    home.WriteFolder("f", {Message({"From: a@b", "X-Mailer: m", "", "text"})});
    ReaderWindow w(home.Home(), {"f"});
    w.Open(0);
    EXPECT_EQ(w.body->Text(), "From: a@b\r\nX-Mailer: m\r\n\r\ntext\r\n");
    // Changing the filter alone does not redraw the pane; ShowAgain renders the current message
    // again with it. "X-Mailer:" then goes, while "From:" stays.
    w.host.filter.SetShowOthers(false);
    w.reader->ShowAgain();
    EXPECT_EQ(w.body->Text(), "From: a@b\r\n\r\ntext\r\n");
}

TEST_F(MailReaderTest, AnUnconvertibleCharsetIsNamedInTheStatusBarUntilTheNextMessage) {
    home.WriteFolder(
        "f",
        {Message({"From: a@b", "Content-Type: text/plain; charset=x-mystery-8", "", "caf\xe9"}),
         Message({"From: c@d", "", "plain"})});
    ReaderWindow w(home.Home(), {"f"});
    w.Open(0, 0);
    EXPECT_EQ(w.host.status,
              Utf8ToSjis("文字ｺｰﾄﾞ x-mystery-8 には対応していないため、変換せずに表示しています"));
    // Just the ASCII part is looked for, because how the byte 0xe9 appears without a conversion is
    // not the point here.
    EXPECT_NE(w.body->Text().find("caf"), std::string::npos);
    w.Click(1);
    w.Pump();
    EXPECT_EQ(w.host.status, reader_texts::Ready());
}

TEST_F(MailReaderTest, PanesUseFixedPitchFontsAndTheBodyStyle) {
    home.WriteFolder("f", Numbered(2));
    ReaderWindow w(home.Home(), {"f"});
    QFont proportional(QStringLiteral("DejaVu Sans"));
    proportional.setPixelSize(14);
    // A proportional font is asked for on purpose: the list must take a fixed-pitch one in its
    // place but keep the size of 14 pixels.
    w.list->SetListFont(proportional);
    EXPECT_TRUE(IsColumnFont(w.list->font()));
    EXPECT_EQ(QFontInfo(w.list->font()).pixelSize(), 14);
    // A sender of double-byte characters ends its column where one of
    // half-width characters of the same byte count does.
    QFontMetricsF fm(w.list->font());
    // Both senders take 8 bytes in Shift_JIS, four characters of two bytes against eight of one.
    // The widths are measured up to the "]" that closes the column.
    const QString wide =
        qt::ToQ(store::FormatListLine("98/02/03 09:05", Utf8ToSjis("山田太郎"), "s", 0));
    const QString narrow = qt::ToQ(store::FormatListLine("98/02/03 09:05", "yamadaTR", "s", 0));
    EXPECT_DOUBLE_EQ(fm.horizontalAdvance(wide.left(wide.indexOf(u']'))),
                     fm.horizontalAdvance(narrow.left(narrow.indexOf(u']'))));
    BodyStyle style;
    style.face = Utf8ToSjis("ＭＳ ゴシック");
    // Sizes are in tenths of a point, so 120 has to come out as 12.0 points.
    style.sizeTenths = 120;
    style.text = QColor(255, 0, 0);
    style.background = QColor(0, 0, 128);
    w.body->ApplyStyle(style);
    EXPECT_TRUE(IsColumnFont(w.body->font()));
    EXPECT_DOUBLE_EQ(w.body->font().pointSizeF(), 12.0);
    EXPECT_EQ(w.body->palette().color(QPalette::Text), QColor(255, 0, 0));
    EXPECT_EQ(w.body->palette().color(QPalette::Base), QColor(0, 0, 128));
    EXPECT_TRUE(w.body->isReadOnly());
    // The margin lies between the contents and the viewport. On the right the scroll bar takes its
    // width there too, so both are added.
    EXPECT_EQ(w.body->viewport()->geometry().left() - w.body->contentsRect().left(),
              CMBodyView::kMargin);
    EXPECT_EQ(w.body->contentsRect().right() - w.body->viewport()->geometry().right(),
              CMBodyView::kMargin + w.body->verticalScrollBar()->width());
}

}  // namespace
}  // namespace mavo
