// The compose window with real widgets offscreen: field limits counted in
// Shift_JIS bytes (typed and committed by an input method), sending while
// offline, the body's display lines on their way out, loading limits,
// inserting addresses, the close question, finding text in wrapped lines.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTextBlock>
#include <QToolBar>
#include <QToolButton>

#include "compose_window_fixture.h"
#include "mavo3/compose/body_text.h"
#include "mavo3/compose/outbox_readers.h"
#include "mavo3/res/command_ids.h"
#include "mavo3/res/private_messages.h"
#include "mavo3/res/text_ids.h"
#include "platform/qt/window_handle.h"
#include "platform/testing/scripted_ui.h"

namespace mavo::compose {
namespace {

using testing::App;
using testing::Commit;
using testing::FakeHost;
using testing::Home;
using testing::Q;
using testing::S;

// Drives compose windows with real widgets and checks what they show, ask, write and queue. The
// fixture's Open() puts a window over an in-memory host with a temporary home; the tests then work
// through commands, field texts or posted messages, and ScriptedMessageBox answers the questions.
// Results are read back from the widgets, the host's settings, the outbox or a written file.
// Open() has to come before SetBody() and Written(), which use the window it stored. Events are
// run between an action and its check where layout, closing or deletion finishes in the event
// queue.
ComposePreset Preset(std::string to, std::string subject = {}) {
    ComposePreset p;
    p.to = std::move(to);
    p.subject = std::move(subject);
    return p;
}

// Owns the home and the host but only watches the window, which is deleted after it closes. A test
// that opens a second window must first get rid of the one before, since Open() overwrites window_
// and TearDown() closes just the last.
class ComposeWindowTest : public ::testing::Test {
  protected:
    void SetUp() override { App(); }
    CMavoSend& Open(ComposePreset preset = {}) {
        window_ = new CMavoSend(host_, std::move(preset));
        EXPECT_TRUE(window_->Create());
        window_->ShowWindow();
        QApplication::processEvents();
        return *window_;
    }
    void TearDown() override {
        if (window_) {
            window_->CloseByProgram();
            QApplication::processEvents();
            // Deferred deletions are not carried out by processEvents() outside a running event
            // loop, so they are sent by hand. The window has to be gone before host_, which it
            // reports to, is destroyed.
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    void SetBody(const QString& text) { window_->Body()->setPlainText(text); }
    // What WriteBodyLines gives, split at its line feeds.
    std::vector<std::string> Written() {
        TempFile t("mavo");
        File f;
        EXPECT_TRUE(f.Open(t.Path(), File::kWriteText));
        EXPECT_TRUE(window_->Body()->WriteBodyLines(f));
        f.Close();
        std::string all;
        ReadFile(t.Path(), all);
        std::vector<std::string> lines;
        size_t start = 0, nl;
        // Only text ended by CR LF becomes a line; a rest without one would be dropped. For
        // "ab\r\ncd\r\n" the breaks are found at 2 and 6, start moves to 4 and then 8, and the
        // result is "ab", "cd".
        while ((nl = all.find("\r\n", start)) != std::string::npos) {
            lines.push_back(all.substr(start, nl - start));
            start = nl + 2;
        }
        return lines;
    }

    Home home_;
    FakeHost host_{home_.Path()};
    QPointer<CMavoSend> window_;
};

// Puts a text of exactly the limit and then one byte more into each field in turn. The letter a is
// one byte in Shift_JIS, so characters and bytes agree here. The limit is applied by CheckFields()
// and not by the line edit, which has to accept the overlong text for the refusal to be seen.
TEST_F(ComposeWindowTest, EachFieldTakesItsLimitAndRefusesOneByteMore) {
    struct Row {
        HeaderField field;
        size_t limit;
        const char* message;
    } rows[] = {
        {HeaderField::To, 512, "宛先は 512 文字以内で入力してください。"},
        {HeaderField::Cc, 512, "写しは 512 文字以内で入力してください。"},
        {HeaderField::Subject, 128, "題名は 128 文字以内で入力してください。"},
        {HeaderField::Bcc, 512, "Bccは 512 文字以内で入力してください。"},
        {HeaderField::ReplyTo, 512, "返信先は 512 文字以内で入力してください。"},
    };
    CMavoSend& w = Open(Preset("to@example.jp"));
    for (const Row& r : rows) {
        SCOPED_TRACE(r.message);
        QLineEdit* e = w.HeaderBar()->Field(r.field);
        // CheckFields() looks at all fields, so an overlong text left behind would spoil the next
        // row. The old text goes back at the end of the round; for To this also matters because an
        // empty one is refused.
        const QString keep = e->text();
        e->setText(QString(static_cast<int>(r.limit), 'a'));
        EXPECT_TRUE(w.CheckFields());
        e->setText(QString(static_cast<int>(r.limit) + 1, 'a'));
        mavo::testing::ScriptedMessageBox boxes;
        boxes.Expect(S(r.message));
        EXPECT_FALSE(w.CheckFields());
        EXPECT_EQ(boxes.History().at(0).caption, S("Mavo3ｴﾃﾞｨﾀ"));
        EXPECT_EQ(e->selectedText().size(), e->text().size());
        e->setText(keep);
    }
    w.HeaderBar()->Field(HeaderField::To)->setText("   ");
    mavo::testing::ScriptedMessageBox boxes;
    boxes.Expect(S("宛先が指定されていません。"));
    EXPECT_FALSE(w.CheckFields());
}

TEST_F(ComposeWindowTest, CommittedInputMethodTextCountsItsShiftJisBytes) {
    CMavoSend& w = Open(Preset("to@example.jp"));
    QLineEdit* subject = w.HeaderBar()->Field(HeaderField::Subject);
    Commit(subject, QString(64, QChar(0x6F22)));  // 64 kanji: 128 bytes
    EXPECT_EQ(subject->text().size(), 64);
    EXPECT_TRUE(w.CheckFields());
    EXPECT_EQ(w.windowTitle(), Q("Mavo3ｴﾃﾞｨﾀ - ") + QString(64, QChar(0x6F22)));
    Commit(subject, Q("ｱ"));  // one half-width katakana: one byte more
    mavo::testing::ScriptedMessageBox boxes;
    boxes.Expect(S("題名は 128 文字以内で入力してください。"));
    EXPECT_FALSE(w.CheckFields());

    Commit(w.Body(), Q("日本語の本文"));
    EXPECT_EQ(w.Body()->toPlainText(), Q("日本語の本文"));
    Commit(w.HeaderBar()->Field(HeaderField::Cc), Q("山田@例.jp"));
    EXPECT_EQ(w.HeaderBar()->Text(HeaderField::Cc), S("山田@例.jp"));

    // A character Shift_JIS lacks counts the bytes of its UTF-8: 31 emoji
    // and two kanji make 128.
    subject->setText(QString(31, QChar(0x6F22)).replace(QString(QChar(0x6F22)), Q("🍣")) +
                     Q("漢字"));
    EXPECT_TRUE(w.CheckFields());
    // Text() gives 31 * 4 + 2 * 3 = 130 bytes of UTF-8 here, yet the check above passed, because
    // the limit counts each kanji as its 2 bytes of Shift_JIS: 124 + 4 = 128.
    EXPECT_EQ(w.HeaderBar()->Text(HeaderField::Subject).size(), 31u * 4 + 6);
    Commit(subject, Q("a"));
    boxes.Expect(S("題名は 128 文字以内で入力してください。"));
    EXPECT_FALSE(w.CheckFields());
}

TEST_F(ComposeWindowTest, SendOfflineAsksThirteenAndQueues) {
    host_.settings.SetConnectionState(0);
    host_.settings.SetBoth(ConnValue::Server, "192.0.2.1");  // never reached
    CMavoSend& w = Open(Preset("to@example.jp", S("件名")));
    SetBody(Q("本文です"));
    mavo::testing::ScriptedMessageBox boxes;
    boxes.Expect(S("ﾒｰﾙを送信ﾄﾚｲに転送します。"), IDOK);
    w.ExecuteCommand(cmd::kSend);
    QApplication::processEvents();
    // The window may already be deleted, so w must not be touched from here on; window_ tells
    // which case it is.
    EXPECT_TRUE(window_.isNull() || window_->Sent());
    ASSERT_EQ(home_.Count(testing::Outbox()), 1);
    const std::string m = home_.Message(testing::Outbox(), 0);
    EXPECT_NE(m.find(S("本文です")), std::string::npos);
    EXPECT_NE(m.find("To: to@example.jp"), std::string::npos);
}

TEST_F(ComposeWindowTest, CancelledTransferKeepsTheWindowAndTheOutboxEmpty) {
    CMavoSend& w = Open(Preset("to@example.jp"));
    SetBody(Q("text"));
    mavo::testing::ScriptedMessageBox boxes;
    boxes.Expect(S("ﾒｰﾙを送信ﾄﾚｲに転送します。"), IDCANCEL);
    w.ExecuteCommand(cmd::kTransfer);
    QApplication::processEvents();
    ASSERT_FALSE(window_.isNull());
    EXPECT_FALSE(w.Sent());
    EXPECT_FALSE(w.Sending());
    EXPECT_EQ(home_.Count(testing::Outbox()), 0);
}

// Body lines leave as they are wrapped on the screen, so what is written depends on the window's
// width. The same paragraph is written at a width of 320 and of 800 to show it.
TEST_F(ComposeWindowTest, AWrappedParagraphLeavesAsItsDisplayLines) {
    CMavoSend& w = Open(Preset("to@example.jp"));
    QString para;
    for (int i = 0; i < 40; ++i)
        para += Q("word%1 日本語 ").arg(i);
    SetBody(para.trimmed());
    w.resize(320, 480);
    QApplication::processEvents();
    const std::vector<std::string> narrow = Written();
    ASSERT_GT(narrow.size(), 3u);
    std::string joined;
    // Joined without separators, the lines must give the paragraph back: a wrap adds, drops or
    // replaces no character, not even the blank it happens at.
    for (const std::string& l : narrow)
        joined += l;
    EXPECT_EQ(SjisToUtf8(joined), para.trimmed().toStdString());
    // The blank at the end of a wrapped line may hang over the edge, so it is trimmed before the
    // width is measured.
    for (const std::string& l : narrow)
        EXPECT_LE(w.Body()->fontMetrics().horizontalAdvance(qt::ToQ(l).trimmed()),
                  w.Body()->viewport()->width());

    w.resize(800, 480);
    QApplication::processEvents();
    const std::vector<std::string> wide = Written();
    EXPECT_LT(wide.size(), narrow.size());
    EXPECT_NE(wide, narrow);
}

TEST_F(ComposeWindowTest, EmptyBodyWritesOneEmptyLine) {
    Open();
    EXPECT_EQ(Written(), std::vector<std::string>{""});
}

// Pieces hold at most 255 bytes, so 600 bytes give 255 + 255 + 90. A line of exactly 255 bytes
// fills its piece before the line break is reached, and the break then ends an empty second piece.
// A last line without a break counts as well, as in "a\n\nb".
TEST(BodyPieces, LongLinesSplitAndTheLoadStopsAtThirtyThousandBytes) {
    Home home;
    struct Row {
        std::string text;
        std::vector<size_t> sizes;
        bool cut;
    } rows[] = {
        {std::string(600, 'x') + "\n", {255, 255, 90}, false},
        {std::string(255, 'y') + "\n", {255, 0}, false},
        {"a\n\nb", {1, 0, 1}, false},
        // A double-byte character is never split: 254 bytes, then the rest.
        {std::string(254, 'z') + S("漢字"), {254, 4}, false},
    };
    for (const Row& r : rows) {
        File f;
        ASSERT_TRUE(f.Open(home.TextFile("piece.txt", r.text), File::kReadText));
        LoadedBody b = ReadBodyPieces(f);
        std::vector<size_t> sizes;
        for (const std::string& l : b.lines)
            sizes.push_back(l.size());
        EXPECT_EQ(sizes, r.sizes) << r.text.substr(0, 20);
        EXPECT_EQ(b.cut, r.cut);
    }
    std::string big;
    while (big.size() < 40000)
        big += std::string(98, 'q') + "\n";
    File f;
    ASSERT_TRUE(f.Open(home.TextFile("big.txt", big), File::kReadText));
    LoadedBody b = ReadBodyPieces(f);
    EXPECT_TRUE(b.cut);
    EXPECT_LE(b.Bytes(), 30000u);
    EXPECT_GT(b.Bytes(), 30000u - 100);
}

// The body is empty, so the open command does not ask about clearing it, and the one box is the
// warning that text was left out. The part that fits is loaded all the same.
TEST_F(ComposeWindowTest, OpeningALargeFileShowsItsFirstPartAndMessageSix) {
    CMavoSend& w = Open();
    std::string big;
    while (big.size() < 40000)
        big += std::string(98, 'q') + "\n";
    testing::QueuedFiles files;
    files.paths.push_back(home_.TextFile("big.txt", big));
    mavo::testing::ScriptedMessageBox boxes;
    boxes.Expect(S("ﾒｯｾｰｼﾞの全てを読み込むことができませんでした。"));
    w.ExecuteCommand(cmd::kOpenFile);
    EXPECT_LE(static_cast<size_t>(w.Body()->toPlainText().size()), 30000u);
    EXPECT_GT(w.Body()->document()->blockCount(), 290);
}

// An empty field takes the address as it is, a filled one gets a comma first. What the field
// already holds decides on a refusal: with 513 bytes in it the user is told, and the field stays
// unchanged.
TEST_F(ComposeWindowTest, InsertedAddressesJoinWithACommaUnlessTheFieldIsOver) {
    CMavoSend& w = Open();
    const std::string first = "a@example.jp";
    // The message carries the address of the characters as a number, so first has to stay alive
    // and unchanged until processEvents() has delivered it.
    PostedMessage m{w.Handle(), MSG_INSERT_CC, 0, reinterpret_cast<intptr_t>(first.c_str())};
    ASSERT_TRUE(qt::PostToObject(m));
    QApplication::processEvents();
    EXPECT_EQ(w.HeaderBar()->Text(HeaderField::Cc), first);
    EXPECT_TRUE(w.InsertAddress(HeaderField::Cc, "b@example.jp"));
    EXPECT_EQ(w.HeaderBar()->Text(HeaderField::Cc), "a@example.jp,b@example.jp");

    const std::string over(513, 'c');
    w.HeaderBar()->SetText(HeaderField::Cc, over);
    mavo::testing::ScriptedMessageBox boxes;
    boxes.Expect(S("写しは 512 文字以内で入力してください。"));
    EXPECT_FALSE(w.InsertAddress(HeaderField::Cc, "d@example.jp"));
    EXPECT_EQ(w.HeaderBar()->Text(HeaderField::Cc), over);
}

TEST_F(ComposeWindowTest, CloseAsksOnlyForBodyText) {
    CMavoSend& w = Open(Preset("", S("題名だけ")));
    {
        mavo::testing::ScriptedMessageBox none;  // any box fails the test
        w.close();
        QApplication::processEvents();
    }
    // Closing only schedules the deletion. Once it is carried out, w dangles and only window_ may
    // be asked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window_.isNull());
    EXPECT_EQ(host_.closed, 1);
    EXPECT_GT(host_.settings.Get(IntSetting::SendWindowSizeX), 0);

    CMavoSend& again = Open();
    SetBody(Q("未送信"));
    mavo::testing::ScriptedMessageBox boxes;
    // No keeps the window open and visible, so it is left to TearDown() to close it.
    boxes.Expect(S("未送信の電文が存在しています。\n終了してよろしいですか。"), IDNO);
    again.close();
    QApplication::processEvents();
    EXPECT_FALSE(window_.isNull());
    EXPECT_TRUE(again.isVisible());
}

// The body is searched display line by display line, so a match cannot run across a wrap. The text
// is 30 words of six characters each, "abc00 " to "abc29 ", and a second paragraph with "ABC99"
// for the checks of upper and lower case.
TEST_F(ComposeWindowTest, FindWorksWithinDisplayLinesOnly) {
    CMavoSend& w = Open();
    w.resize(300, 400);
    QString para;
    for (int i = 0; i < 30; ++i)
        para += Q("abc%1 ").arg(i, 2, 10, QChar('0'));
    SetBody(para + Q("\nABC99 end"));
    QApplication::processEvents();
    const auto lines = w.Body()->DisplayLines();
    ASSERT_GT(lines.size(), 3u);
    // A text across the first wrap point is not found.
    const QString first = w.Body()->toPlainText().mid(lines[0].start, lines[0].length);
    // These last three characters of one display line and first three of the next stand side by
    // side in the plain text. A search that ignored the wraps would find them.
    const QString across = first.right(3) + w.Body()->toPlainText().mid(lines[1].start, 3);
    w.Find().findText = qt::FromQ(across);
    w.Body()->moveCursor(QTextCursor::Start);
    EXPECT_FALSE(w.Body()->SearchDown(w.Find().findText, false));

    // With the caret inside a match the next one is selected.
    QTextCursor c = w.Body()->textCursor();
    c.setPosition(1);
    w.Body()->setTextCursor(c);
    EXPECT_TRUE(w.Body()->SearchDown("abc", false));
    EXPECT_EQ(w.Body()->textCursor().selectedText(), Q("abc"));
    EXPECT_EQ(w.Body()->textCursor().selectionStart(), 6);
    // Case folding, and upward finds the last before the caret.
    w.Body()->moveCursor(QTextCursor::End);
    // None of the words abc00 to abc29 has a 9 right after abc, so the only match is in the second
    // paragraph, and only while case is ignored.
    EXPECT_TRUE(w.Body()->SearchUp("abc9", false));
    EXPECT_EQ(w.Body()->textCursor().selectedText(), Q("ABC9"));
    EXPECT_FALSE(w.Body()->SearchUp("abc99", true));

    // Replace all without the text changes nothing.
    const QString before = w.Body()->toPlainText();
    w.Find().findText = "nothing-here";
    w.ExecuteCommand(cmd::kReplaceAll);
    EXPECT_EQ(w.Body()->toPlainText(), before);
    // Replace all over wrapped lines.
    w.Find().findText = "abc";
    w.Find().replaceText = "x";
    w.ExecuteCommand(cmd::kReplaceAll);
    // Replacing ignores case too, so ABC99 becomes x99. Each replacement shortens the text and may
    // move the wraps, yet no word may be skipped because of that.
    EXPECT_FALSE(w.Body()->toPlainText().contains(Q("abc"), Qt::CaseInsensitive));
    EXPECT_TRUE(w.Body()->toPlainText().startsWith(Q("x00 x01 ")));
}

TEST_F(ComposeWindowTest, LineCommandsWorkOnTheCaretsDisplayLine) {
    CMavoSend& w = Open();
    SetBody(Q("one\ntwo\nthree"));
    QTextCursor c = w.Body()->textCursor();
    c.setPosition(5);  // "t|wo"... after "tw"
    w.Body()->setTextCursor(c);
    w.ExecuteCommand(cmd::kLineCopy);
    EXPECT_EQ(w.Body()->toPlainText(), Q("one\ntwo\ntwo\nthree"));
    // The caret goes to the same column of the copy. It stood at 5, one past the start of "two" at
    // 4, and now stands at 9, one past the start of the copy at 8.
    EXPECT_EQ(w.Body()->textCursor().position(), 9);
    w.ExecuteCommand(cmd::kDeleteLeft);
    EXPECT_EQ(w.Body()->toPlainText(), Q("one\ntwo\nwo\nthree"));
    w.ExecuteCommand(cmd::kDeleteRight);
    EXPECT_EQ(w.Body()->toPlainText(), Q("one\ntwo\n\nthree"));
    w.ExecuteCommand(cmd::kLineDelete);
    EXPECT_EQ(w.Body()->toPlainText(), Q("one\ntwo\nthree"));
    w.Body()->moveCursor(QTextCursor::End);
    w.ExecuteCommand(cmd::kLineDelete);  // the last line keeps its line break
    EXPECT_EQ(w.Body()->toPlainText(), Q("one\ntwo\n"));
}

TEST_F(ComposeWindowTest, SaveAsThenOpenTurnsWrapPointsIntoLineBreaks) {
    CMavoSend& w = Open();
    w.resize(300, 400);
    QString para;
    for (int i = 0; i < 20; ++i)
        para += Q("語%1 ").arg(i);
    SetBody(para);
    QApplication::processEvents();
    const size_t shown = w.Body()->DisplayLines().size();
    ASSERT_GT(shown, 1u);
    testing::QueuedFiles files;
    const std::string saved = home_.Path() + "/saved";
    // The save dialog answers without an extension and the open dialog with .txt, so the text
    // comes back only if saving added the extension itself.
    files.paths = {saved, saved + ".txt"};
    w.ExecuteCommand(cmd::kSaveAs);
    mavo::testing::ScriptedMessageBox boxes;
    boxes.Expect(S("既に送信電文が存在しています。\nｸﾘｱしてもよろしいですか。"), IDYES);
    w.ExecuteCommand(cmd::kOpenFile);
    // Each former display line is a paragraph now, plus the empty last line.
    EXPECT_EQ(static_cast<size_t>(w.Body()->document()->blockCount()), shown + 1);
}

TEST_F(ComposeWindowTest, EveryControlHasAnAccessibleName) {
    CMavoSend& w = Open();
    for (QWidget* c : w.findChildren<QWidget*>()) {
        // Left out are hidden widgets, those that cannot take the focus, and Qt's own parts:
        // scroll bars, the menu bar and the viewport inside a scroll area.
        if (!c->isVisible() || !c->focusPolicy() || c->inherits("QScrollBar") ||
            c->inherits("QMenuBar") || c->objectName() == "qt_scrollarea_viewport")
            continue;
        EXPECT_FALSE(c->accessibleName().isEmpty())
            << c->metaObject()->className() << " " << c->objectName().toStdString();
    }
}

// Windows opened one after another, each left lower and further right than
// it came: every one opens where the last was left while that fits the
// screen, and on it (wrapped to the top or the left) when it does not.
TEST_F(ComposeWindowTest, ThirtyWindowsInTurnEachOpenOnTheScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    host_.settings.Set(IntSetting::SendWindowPosX, screen.left() + 10);
    host_.settings.Set(IntSetting::SendWindowPosY, screen.top() + 10);
    int wraps = 0;
    for (int i = 0; i < 30; ++i) {
        // Read before Open(), while the settings still hold what the last window left, or the
        // start position in the first round.
        const QPoint left(host_.settings.Get(IntSetting::SendWindowPosX),
                          host_.settings.Get(IntSetting::SendWindowPosY));
        CMavoSend& w = Open();
        EXPECT_TRUE(screen.contains(w.frameGeometry()))
            << i << ": " << w.frameGeometry().x() << "," << w.frameGeometry().y() << " "
            << w.frameGeometry().width() << "x" << w.frameGeometry().height() << " in "
            << screen.width() << "x" << screen.height();
        // Where it was left is kept whenever the whole frame fits there.
        const bool fits = screen.contains(QRect(left, w.frameGeometry().size()));
        EXPECT_EQ(w.pos() == left, fits) << i;
        wraps += fits ? 0 : 1;
        // Moves 30 to the right and 45 down, so the position stored at closing comes nearer to the
        // screen's edges until the frame no longer fits there.
        w.move(w.pos() + QPoint(30, 45));
        w.CloseByProgram();
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // On a very large screen no window would ever need to be wrapped, and that case would go
    // unchecked.
    EXPECT_GE(wraps, 5);
}

// Each toolbar button is a picture at either size, named after its tip; the
// buttons show no text of their own.
TEST_F(ComposeWindowTest, ToolbarButtonsArePicturesNamedAfterTheirTips) {
    CMavoSend& w = Open();
    auto* bar = w.findChild<QToolBar*>("toolbar");
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonIconOnly);
    int buttons = 0;
    for (int type : {0, 1}) {
        w.ExecuteCommand(type ? cmd::kLargeToolbar : cmd::kSmallToolbar);
        const QSize image = type ? QSize(32, 30) : QSize(16, 15);
        EXPECT_EQ(bar->iconSize(), image);
        for (QAction* a : bar->actions()) {
            if (a->isSeparator())
                continue;
            ++buttons;
            auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a));
            ASSERT_TRUE(b) << a->objectName().toStdString();
            EXPECT_FALSE(a->icon().pixmap(image).isNull()) << a->objectName().toStdString();
            EXPECT_EQ(b->accessibleName(), a->toolTip());
            EXPECT_FALSE(b->accessibleName().isEmpty());
            EXPECT_GE(b->width(), image.width());
        }
    }
    // 13 buttons in two rounds. The count also keeps the loop from passing on an empty toolbar.
    EXPECT_EQ(buttons, 2 * 13);
}

}  // namespace
}  // namespace mavo::compose
