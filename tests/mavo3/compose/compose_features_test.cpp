// The compose window's recipients-list sending against aiosmtpd (per person
// with one refused, stopped after the first, combined), the address book
// picker's inserts, and the external editor as a real process.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QApplication>

#include "compose_window_fixture.h"
#include "mailnet/mailnet.h"
#include "mavo3/compose/address_book_dialogs.h"
#include "mavo3/compose/recipients_dialogs.h"
#include "mavo3/compose/recipients_list.h"
#include "mavo3/res/command_ids.h"
#include "mavo3/res/strings.h"
#include "mavo3/res/text_ids.h"
#include "platform/profile.h"
#include "platform/qt/qt_services.h"
#include "platform/testing/scripted_ui.h"
#include "python_servers.h"
#include "tests/support/gui_support.h"

namespace mavo::compose {
namespace {

using mailnet::testing::SmtpSink;
using testing::FakeHost;
using testing::Home;
using testing::Q;

// A host that supplies a recipients list and counts calls of Delivered. The list is mutable
// because Recipients is const but hands out a pointer through which sending removes entries.
class ListHost : public FakeHost {
  public:
    using FakeHost::FakeHost;
    RecipientsList* Recipients() const override { return &list; }
    void Delivered() override { ++delivered; }
    mutable RecipientsList list;
    int delivered = 0;
};

// Tests fill host_ before calling Open, which builds the window from it. window_ is a QPointer, so
// it turns null when the window is deleted after sending, and TearDown then has nothing to close.
class ComposeFeaturesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        mavo::testing::App();
        // Static, so the call is made once per process though SetUp runs for each test, those of
        // EditorTest included.
        static bool started = false;
        if (!started) {
            INITWINSOCKDLL(1, 1);
            started = true;
        }
    }
    void TearDown() override {
        if (window_) {
            window_->CloseByProgram();
            QApplication::processEvents();
            // processEvents alone does not reliably carry out deferred deletion outside an event
            // loop, so those events are sent explicitly before the fixture's members are
            // destroyed.
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    CMavoSend& Open(ComposePreset preset, bool show = true) {
        window_ = new CMavoSend(host_, std::move(preset));
        EXPECT_TRUE(window_->Create());
        if (show)
            window_->ShowWindow();
        QApplication::processEvents();
        return *window_;
    }
    // A connected host over the sink, with `n` recipients.
    void ListOver(SmtpSink& sink, std::vector<std::string> entries, bool combined) {
        // The sink is started before its port is asked for, and the settings and recipients are in
        // place before the window opens.
        ASSERT_TRUE(sink.Start()) << sink.Log();
        SETSERVICEPORT("smtp", sink.Port());
        host_.settings.SetConnectionState(1);
        host_.settings.SetBoth(ConnValue::Server, "127.0.0.1");
        host_.settings.Set(IntSetting::SendMailAll, combined ? 1 : 0);
        for (const std::string& e : entries)
            host_.list.Add(e);
        ComposePreset p;
        p.listMode = true;
        p.subject = "list";
        Open(p);
        window_->Body()->setPlainText(Q("hello"));
    }

    // The order of members matters: host_ is built from home_.Path(), so home_ has to come first.
    Home home_;
    ListHost host_{home_.Path()};
    QPointer<CMavoSend> window_;
    qt::QtServices services_;
};

TEST_F(ComposeFeaturesTest, PerPersonSendingStopsAtTheRefusedRecipient) {
    SmtpSink sink;
    ListOver(sink, {"a!a@example.jp", "b!refuse@example.jp", "c!c@example.jp"}, false);
    mavo::testing::ScriptedMessageBox boxes;
    boxes.AllowAny();  // the send question (OK) and MAILNET's refusal
    mavo::testing::DialogScript dialogs;
    // Calls the real exec, so the dialog runs to its own end instead of being answered by the
    // script.
    dialogs.Then([](QDialog& d) {
        EXPECT_EQ(d.objectName(), "SendProgressDialog");
        return d.exec();
    });
    window_->ExecuteCommand(cmd::kSend);
    mavo::testing::Pump();
    ASSERT_EQ(sink.Count(), 1);
    EXPECT_EQ(sink.EnvelopeOf(1).rcpts, std::vector<std::string>{"a@example.jp"});
    ASSERT_EQ(host_.list.Count(), 2u);
    EXPECT_EQ(host_.list.Address(0), "refuse@example.jp");
    EXPECT_TRUE(window_);
    EXPECT_FALSE(window_->Sent());
    EXPECT_EQ(host_.delivered, 0);
}

TEST_F(ComposeFeaturesTest, StopEndsTheRunAfterTheMessageUnderWay) {
    SmtpSink sink;
    ListOver(sink, {"a!a@example.jp", "b!b@example.jp", "c!c@example.jp"}, false);
    mavo::testing::ScriptedMessageBox boxes;
    boxes.AllowAny();
    mavo::testing::DialogScript dialogs;
    dialogs.Then([](QDialog& d) {
        auto& progress = static_cast<SendProgressDialog&>(d);
        // The click comes from inside the delivered signal of the first message, so the stop is
        // requested before a second one goes out. Naming progress as the context ends the
        // connection with the dialog.
        QObject::connect(&progress, &SendProgressDialog::delivered, &progress,
                         [&progress] { progress.StopButton()->click(); });
        return d.exec();
    });
    window_->ExecuteCommand(cmd::kSend);
    mavo::testing::Pump();
    EXPECT_EQ(sink.Count(), 1);
    ASSERT_EQ(host_.list.Count(), 2u);
    EXPECT_EQ(host_.list.Name(0), "b");
    EXPECT_TRUE(window_);
    EXPECT_FALSE(window_->Sent());

    // Sending again goes on with the rest and closes the window.
    mavo::testing::DialogScript again;
    again.Then([](QDialog& d) { return d.exec(); });
    window_->ExecuteCommand(cmd::kSend);
    mavo::testing::Pump();
    EXPECT_EQ(sink.Count(), 3);
    EXPECT_TRUE(host_.list.Empty());
    // Delivered is called once for the finished run, not once per message, and the stopped run
    // added nothing.
    EXPECT_EQ(host_.delivered, 1);
    EXPECT_TRUE(mavo::testing::PumpUntil([&] { return window_.isNull(); }));
}

TEST_F(ComposeFeaturesTest, CombinedSendingIsOneMessageWithToAndCc) {
    SmtpSink sink;
    std::vector<std::string> entries;
    // 60 addresses of 20 bytes: 36 fit the first text, 24 the second.
    for (int i = 0; i < 60; ++i) {
        char a[32];
        // Two digits keep each address at 20 bytes, from user00 to user59, which the split into 36
        // and 24 depends on; the buffer of 32 leaves room for the closing NUL.
        std::snprintf(a, sizeof a, "user%02d@example.co.jp", i);
        entries.push_back(std::string("n") + std::to_string(i) + "!" + a);
    }
    ListOver(sink, entries, true);
    mavo::testing::ScriptedMessageBox boxes;
    boxes.AllowAny();
    window_->ExecuteCommand(cmd::kSend);
    mavo::testing::Pump();
    ASSERT_EQ(sink.Count(), 1);
    EXPECT_EQ(sink.EnvelopeOf(1).rcpts.size(), 60u);
    EXPECT_TRUE(host_.list.Empty());
}

TEST_F(ComposeFeaturesTest, PickerInsertsWithTheCommaRuleAndOpensOnce) {
    Profile profile(home_.Path() + "/MAVO3.INI");
    AliasBook book;
    book.Append({"team", "a@x.jp,b@x.jp"});
    ASSERT_TRUE(book.Save(profile));
    Open(ComposePreset{});
    AddressPickerDialog* picker = AddressPickerDialog::Open(window_, profile, {});
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(AddressPickerDialog::Open(window_, profile, {}), picker);
    auto button = [picker](const char* name) { return picker->findChild<QPushButton*>(name); };
    EXPECT_FALSE(button("search")->isEnabled());
    button("insertTo")->click();
    button("insertTo")->click();
    button("insertBcc")->click();
    EXPECT_EQ(window_->HeaderBar()->Text(HeaderField::To), "a@x.jp,b@x.jp,a@x.jp,b@x.jp");
    EXPECT_EQ(window_->HeaderBar()->Text(HeaderField::Bcc), "a@x.jp,b@x.jp");
    picker->close();
    // Closing the picker leaves its deletion to a deferred event. Once that is sent, OpenFor finds
    // nothing for this window, and the picker pointer must no longer be used.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(AddressPickerDialog::OpenFor(window_), nullptr);
}

// The external editor: a script that appends a line and exits.
class EditorTest : public ComposeFeaturesTest {
  protected:
    std::string Script(const std::string& name, const std::string& body) {
        const std::string path = home_.Path() + "/" + name;
        File f;
        EXPECT_TRUE(f.OpenFs(path, File::kWriteBinary));
        f.Write("#!/bin/sh\n" + body);
        // The script is closed first, because Linux refuses to execute a file that is still open
        // for writing, and it needs the execute bit to be started directly.
        f.Close();
        ::chmod(path.c_str(), 0755);
        return path;
    }
    // Fills the host's scratch file, from which the window takes its text as it opens, so tests
    // call this before Open.
    void Prepared(const std::string& text) {
        File f;
        ASSERT_TRUE(f.OpenFs(host_.scratch.Path(), File::kWriteBinary));
        f.Write(text);
    }
};

TEST_F(EditorTest, AutomaticEndLoadsTheEditedTextOnce) {
    // The sleep gives the checks time to see the window waiting. The appended line shows that the
    // edited text comes back, and the log gets one "run" per start, so a second start would show.
    const std::string script =
        Script("ed it;$x", "sleep 0.3\nprintf 'edited\\n' >> \"$1\"\necho run >> \"$0.log\"\n");
    host_.settings.Set(IntSetting::UseExtEditor, 1);
    // 0 ends the wait when the editor process exits; 1, used in the next test, waits for the
    // user's OK instead.
    host_.settings.Set(IntSetting::EdtAutoChk, 0);
    // A path with blanks and shell characters reaches execve as it is.
    host_.settings.Set(StrSetting::Editor, script);
    Prepared("prepared\n");
    CMavoSend& w = Open(ComposePreset{});
    EXPECT_TRUE(w.isHidden());
    EXPECT_TRUE(w.WaitingForEditor());
    ASSERT_TRUE(mavo::testing::PumpUntil([&] { return !w.WaitingForEditor(); }, 8000));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.Body()->toPlainText(), Q("prepared\nedited\n"));
    std::string log;
    ReadFile(script + ".log", log);
    EXPECT_EQ(log, "run\n");
    // The scratch file was emptied when the text went to the editor.
    std::string scratch;
    ReadFile(host_.scratch.Path(), scratch);
    EXPECT_EQ(scratch, "");
}

TEST_F(EditorTest, ManualModeWaitsForTheUsersConfirmation) {
    // Returns at once, as an editor handing off to a running instance does.
    const std::string script = Script("handoff", "(sleep 0.5; printf 'late\\n' >> \"$1\") &\n");
    host_.settings.Set(IntSetting::UseExtEditor, 1);
    host_.settings.Set(IntSetting::EdtAutoChk, 1);
    host_.settings.Set(StrSetting::Editor, script);
    Prepared("prepared\n");
    mavo::testing::ScriptedMessageBox boxes;
    // The script leaves its writer in the background and exits at once, so its exit says nothing
    // about the editing. The box is answered OK without delay, ahead of the half second before
    // "late" is written, so the text is read without that line.
    boxes.Expect(res::String(res::kMsgEditorEnd), IDOK);
    CMavoSend& w = Open(ComposePreset{});
    ASSERT_TRUE(mavo::testing::PumpUntil([&] { return !w.WaitingForEditor(); }, 8000));
    // Confirmed before the editor wrote: the text as handed over.
    EXPECT_EQ(w.Body()->toPlainText(), Q("prepared\n"));
}

TEST_F(EditorTest, AStartFailureShowsThePreparedText) {
    host_.settings.Set(IntSetting::UseExtEditor, 1);
    // No program by that name, and nothing to fall back to.
    host_.settings.Set(StrSetting::Editor, home_.Path() + "/not-a-program");
    const std::string path = getenv("PATH") ? getenv("PATH") : "";
    // An empty PATH and unset VISUAL and EDITOR leave no other editor to find, so the start has to
    // fail.
    setenv("PATH", "", 1);
    unsetenv("VISUAL");
    unsetenv("EDITOR");
    // The destructor puts PATH back even when an ASSERT leaves the test early.
    struct Restore {
        std::string path;
        ~Restore() { setenv("PATH", path.c_str(), 1); }
    } restore{path};
    Prepared("prepared\n");
    mavo::testing::ScriptedMessageBox boxes;
    boxes.AllowAny();
    CMavoSend& w = Open(ComposePreset{});
    ASSERT_TRUE(mavo::testing::PumpUntil([&] { return !w.WaitingForEditor(); }, 8000));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.Body()->toPlainText(), Q("prepared\n"));
}

}  // namespace
}  // namespace mavo::compose
