// What the user is told for each step and cause of a failure.
#include "mailnet/cause_messages.h"

#include <gtest/gtest.h>

#include "platform/testing/scripted_ui.h"
#include "platform/ui.h"
#include "test_support.h"

namespace {

using mailnet::Cause;
using mailnet::Failure;
using mailnet::NoticeFor;
using mailnet::Step;
using mailnet::testing::Msg;
using mailnet::testing::TestOwner;

// One table row: the step and cause of a failure, and the notice that must come out. The
// withoutOwner default spares most rows from naming it; just the mail submission rows set it.
struct NoticeRow {
    Step step;
    Cause cause;
    const char* text;  // UTF-8; nullptr: nothing is shown
    bool withoutOwner = false;
};

// Looks up every row through NoticeFor with one shared context, so the service, host and recipient
// texts expected in a table must all match the context passed with it.
void CheckRows(const NoticeRow* rows, size_t count, const mailnet::NoticeContext& context) {
    for (size_t i = 0; i < count; ++i) {
        const NoticeRow& r = rows[i];
        // Rows have no names, so the index and the numeric step and cause are what identify a
        // failing one.
        SCOPED_TRACE(testing::Message() << "row " << i << ": step " << static_cast<int>(r.step)
                                        << ", cause " << static_cast<int>(r.cause));
        auto notice = NoticeFor(Failure{r.step, r.cause}, context);
        // A null text demands that there is no notice at all, which is not the same as an empty
        // one. The continue is needed because the lines below read the notice.
        if (!r.text) {
            EXPECT_FALSE(notice.has_value());
            continue;
        }
        // The assertion stops before an empty optional is read. It returns from this function
        // alone, so the remaining rows of the table are not checked.
        ASSERT_TRUE(notice.has_value());
        EXPECT_EQ(notice->text, Msg(r.text));
        EXPECT_EQ(notice->withoutOwner, r.withoutOwner);
    }
}

// Silence is expected for no failure and for a slot that is not in use. A lookup or connection
// failure names both service and host, while a missing port or socket has a fixed text.
TEST(CauseMessages, ConnectingToAService) {
    // The greeting rows show that a refusal, a timeout and an early close read the same to the
    // user as a connection that was never made. A missing socket keeps its own text at either
    // step.
    const NoticeRow rows[] = {
        {Step::kConnect, Cause::kNone, nullptr},
        {Step::kConnect, Cause::kSlotNotInUse, nullptr},
        {Step::kConnect, Cause::kUnknownService, "ﾌﾟﾛﾄｺﾙに対応するﾎﾟｰﾄがありません。"},
        {Step::kConnect, Cause::kHostNotFound, "pop3ｻｰﾊﾞｰ(mail.example)が見つかりません。"},
        {Step::kConnect, Cause::kNoSocket, "ｿｹｯﾄの作成に失敗しました。"},
        {Step::kConnect, Cause::kConnectFailed, "pop3ｻｰﾊﾞｰ(mail.example)に接続できませんでした。"},
        {Step::kGreeting, Cause::kServerRefused, "pop3ｻｰﾊﾞｰ(mail.example)に接続できませんでした。"},
        {Step::kGreeting, Cause::kTimedOut, "pop3ｻｰﾊﾞｰ(mail.example)に接続できませんでした。"},
        {Step::kGreeting, Cause::kConnectionClosed,
         "pop3ｻｰﾊﾞｰ(mail.example)に接続できませんでした。"},
        {Step::kGreeting, Cause::kNoSocket, "ｿｹｯﾄの作成に失敗しました。"},
        // Faults inside the library end a connect like a failed connection.
        {Step::kConnect, Cause::kNoMemory, "pop3ｻｰﾊﾞｰ(mail.example)に接続できませんでした。"},
    };
    CheckRows(rows, std::size(rows), {"pop3", "mail.example", {}});
}

// The same cause reads differently from step to step, so the rows repeat causes on purpose. For
// the user name and password, only a failed send counts as a broken connection; even a timeout or
// a close blames the login.
TEST(CauseMessages, Pop3Conversation) {
    // The STAT rows turn this round: a close or a timeout there means a broken connection, and a
    // refusal shows nothing. Fetching has one text for its failures, apart from the silent unused
    // slot.
    const NoticeRow rows[] = {
        {Step::kPopUser, Cause::kSendFailed, "pop3ｻｰﾊﾞｰとの接続が切れました。"},
        {Step::kPopUser, Cause::kServerRefused, "ﾛｸﾞｲﾝ名が不正です。"},
        {Step::kPopUser, Cause::kConnectionClosed, "ﾛｸﾞｲﾝ名が不正です。"},
        {Step::kPopUser, Cause::kTimedOut, "ﾛｸﾞｲﾝ名が不正です。"},
        {Step::kPopUser, Cause::kBadArgument, "ﾛｸﾞｲﾝ名が不正です。"},
        {Step::kPopPass, Cause::kSendFailed, "pop3ｻｰﾊﾞｰとの接続が切れました。"},
        {Step::kPopPass, Cause::kServerRefused, "ﾛｸﾞｲﾝ名、又はﾊﾟｽﾜｰﾄﾞが不正です。"},
        {Step::kPopPass, Cause::kConnectionLost, "ﾛｸﾞｲﾝ名、又はﾊﾟｽﾜｰﾄﾞが不正です。"},
        {Step::kPopPass, Cause::kBadArgument, "ﾛｸﾞｲﾝ名、又はﾊﾟｽﾜｰﾄﾞが不正です。"},
        {Step::kPopStat, Cause::kSendFailed, "pop3ｻｰﾊﾞｰとの接続が切れました。"},
        {Step::kPopStat, Cause::kConnectionClosed, "pop3ｻｰﾊﾞｰとの接続が切れました。"},
        {Step::kPopStat, Cause::kTimedOut, "pop3ｻｰﾊﾞｰとの接続が切れました。"},
        {Step::kPopStat, Cause::kServerRefused, nullptr},
        {Step::kPopFetch, Cause::kLocalFile, "ﾒｰﾙの読み出しに失敗しました。"},
        {Step::kPopFetch, Cause::kServerRefused, "ﾒｰﾙの読み出しに失敗しました。"},
        {Step::kPopFetch, Cause::kConnectionClosed, "ﾒｰﾙの読み出しに失敗しました。"},
        {Step::kPopFetch, Cause::kNoMemory, "ﾒｰﾙの読み出しに失敗しました。"},
        {Step::kPopFetch, Cause::kSlotNotInUse, nullptr},
    };
    CheckRows(rows, std::size(rows), {"pop3", "mail.example", {}});
}

// The third context value is the recipient text, put in parentheses after the message as it
// stands. The submission notices are also the ones marked to appear without an owner; a body file
// that cannot be opened is not.
TEST(CauseMessages, SmtpSubmission) {
    const NoticeRow rows[] = {
        {Step::kSmtpBody, Cause::kLocalFile, "ﾌｧｲﾙのｵｰﾌﾟﾝに失敗しました。"},
        {Step::kSmtpSubmit, Cause::kNoHostName, "ﾒｰﾙの送信に失敗しました。(a@example.jp, b)", true},
        {Step::kSmtpSubmit, Cause::kServerRefused, "ﾒｰﾙの送信に失敗しました。(a@example.jp, b)",
         true},
        {Step::kSmtpSubmit, Cause::kSendFailed, "ﾒｰﾙの送信に失敗しました。(a@example.jp, b)", true},
        {Step::kSmtpSubmit, Cause::kLocalFile, "ﾒｰﾙの送信に失敗しました。(a@example.jp, b)", true},
        {Step::kSmtpSubmit, Cause::kInternal, "ﾒｰﾙの送信に失敗しました。(a@example.jp, b)", true},
        {Step::kSmtpSubmit, Cause::kSlotNotInUse, nullptr},
    };
    CheckRows(rows, std::size(rows), {"smtp", "mail.example", "a@example.jp, b"});
}

// The step decides most of these texts. A local file failure, for example, has four: making the
// temporary file, the transfer, reopening for conversion, and storing the result.
TEST(CauseMessages, FtpRetrieval) {
    // A bad argument counts as a lost connection at the user name, but as a failed data connection
    // at RETR. A failed send reads as a lost connection at the user name, PORT and RETR alike.
    const NoticeRow rows[] = {
        {Step::kFtpUser, Cause::kSendFailed, "ftpｻｰﾊﾞｰとの接続が切れました。"},
        {Step::kFtpUser, Cause::kBadArgument, "ftpｻｰﾊﾞｰとの接続が切れました。"},
        {Step::kFtpUser, Cause::kServerRefused, "ftpｻｰﾊﾞｰにﾛｸﾞｲﾝできませんでした。"},
        {Step::kFtpPass, Cause::kTimedOut, "ftpｻｰﾊﾞｰにﾛｸﾞｲﾝできませんでした。"},
        {Step::kFtpLocalAddress, Cause::kLocalSocket, "ﾛｰｶﾙﾎｽﾄのｱﾄﾞﾚｽ取得に失敗しました。"},
        {Step::kFtpBind, Cause::kLocalSocket, "ｿｹｯﾄのbindに失敗しました。"},
        {Step::kFtpDataPort, Cause::kLocalSocket, "ﾎﾟｰﾄの取得に失敗しました。"},
        {Step::kFtpListen, Cause::kLocalSocket, "ftp-dataの接続に失敗しました。"},
        {Step::kFtpPortCommand, Cause::kSendFailed, "ftpｻｰﾊﾞｰとの接続が切れました。"},
        {Step::kFtpPortCommand, Cause::kServerRefused, "ftp-dataの接続に失敗しました。"},
        {Step::kFtpRetr, Cause::kBadArgument, "ftp-dataの接続に失敗しました。"},
        {Step::kFtpRetr, Cause::kSendFailed, "ftpｻｰﾊﾞｰとの接続が切れました。"},
        {Step::kFtpRetr, Cause::kTimedOut, "ftp-dataの接続に失敗しました。"},
        {Step::kFtpRetr, Cause::kBadReply, "ftp-dataの接続に失敗しました。"},
        {Step::kFtpRetr, Cause::kNoDataConnection, "ftp-dataの接続に失敗しました。"},
        {Step::kFtpTempFile, Cause::kLocalFile, "ﾃﾝﾎﾟﾗﾘﾌｧｲﾙの作成に失敗しました。"},
        {Step::kFtpTransfer, Cause::kLocalFile, "ﾃﾞｰﾀの読み取りに失敗しました。"},
        {Step::kFtpTransfer, Cause::kServerRefused, "ﾃﾞｰﾀの読み取りに失敗しました。"},
        {Step::kFtpTransfer, Cause::kInternal, "ﾃﾞｰﾀの読み取りに失敗しました。"},
        {Step::kFtpConvert, Cause::kLocalFile, "ﾃﾝﾎﾟﾗﾘﾌｧｲﾙのｵｰﾌﾟﾝに失敗しました。"},
        {Step::kFtpStore, Cause::kLocalFile, "ﾌｧｲﾙの作成に失敗しました。"},
        {Step::kFtpStore, Cause::kNone, nullptr},
    };
    CheckRows(rows, std::size(rows), {"ftp", "mail.example", {}});
}

TEST(CauseMessages, BoxesNeedAnOwnerExceptTheSendFailure) {
    // Two boxes are scripted for the three reports below: the middle one has no owner and a cause
    // that needs one, so it must show nothing.
    mavo::testing::ScriptedMessageBox boxes;
    boxes.Expect(Msg("ﾛｸﾞｲﾝ名が不正です。"), mavo::IDOK, mavo::MB_OK | mavo::MB_ICONEXCLAMATION);
    boxes.Expect(Msg("ﾒｰﾙの送信に失敗しました。(x@example.jp)"));
    mailnet::Report(TestOwner(), {Step::kPopUser, Cause::kServerRefused}, {"pop3", "h", {}});
    mailnet::Report(nullptr, {Step::kPopUser, Cause::kServerRefused}, {"pop3", "h", {}});
    mailnet::Report(nullptr, {Step::kSmtpSubmit, Cause::kServerRefused},
                    {"smtp", "h", "x@example.jp"});
    // Asserted rather than expected, because the lines below index both entries.
    ASSERT_EQ(boxes.History().size(), 2u);
    EXPECT_EQ(boxes.History()[0].owner, TestOwner());
    EXPECT_EQ(boxes.History()[0].caption, "");
    // The second box is the send failure, shown although its owner is null.
    EXPECT_EQ(boxes.History()[1].owner, nullptr);
}

}  // namespace
