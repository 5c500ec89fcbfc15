// FTPTEXTFILE against a real FTP server (pyftpdlib, active mode), and the
// data connection against a scripted server.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "japanese.h"
#include "platform/file.h"
#include "platform/testing/scripted_ui.h"
#include "platform/testing/server_fixture.h"
#include "python_servers.h"
#include "scripted_server.h"
#include "test_support.h"

namespace {

using mailnet::testing::Crlf;
using mailnet::testing::FtpServer;
using mailnet::testing::Msg;
using mailnet::testing::ScriptedConnection;
using mailnet::testing::ScriptedServer;
using mailnet::testing::Sjis;
using mailnet::testing::Slot;
using mailnet::testing::TestOwner;
using mavo::testing::ScriptedMessageBox;

std::string ReadLocal(const std::string& path) {
    std::string data;
    mavo::ReadFile(path, data);
    return data;
}

// Kept as UTF-8 with bare line feeds. Tests encode it for the server, and derive the expected
// local file from the same text as Shift_JIS with CR LF.
const char* const kDirectory = "山田 太郎  営業部  内線 1234\n鈴木 花子  総務部  内線 5678\n";

class FtpTest : public ::testing::Test {
  protected:
    // Called by the tests themselves rather than from SetUp, so that they can put their files on
    // the server first. The port is known only once the server has started.
    void StartServer() {
        ASSERT_TRUE(server_.Start()) << server_.Log();
        SETSERVICEPORT("ftp", server_.Port());
    }
    FtpServer server_;
    mavo::testing::TempDir home_{"mavoftphome"};
};

TEST_F(FtpTest, TextFilesOfEveryCodeArriveAsShiftJis) {
    std::string ascii = "name  dept  phone\nsmith  sales  1234\n";
    std::string longLine(300, 'w');
    // Shift_JIS lines first, then a JIS escape: the whole file is JIS, and
    // JIS conversion leaves the Shift_JIS bytes as they are.
    std::string mixed = Sjis("最初の行\n") + mailnet::testing::Jis("日本語\n");
    // Line ends are checked along with the codes: bare line feeds gain a CR, and the CR LF already
    // in sjis.txt is not doubled. In long.txt the 300 letters become lines of 255 and 45, and the
    // unfinished last line "z" gains a line end. An empty file stays empty.
    struct Row {
        const char* name;
        std::string stored;
        std::string local;
    } rows[] = {
        {"ascii.txt", ascii, Crlf(ascii)},
        {"euc.txt", mailnet::testing::Euc(kDirectory), Crlf(Sjis(kDirectory))},
        {"sjis.txt", Crlf(Sjis(kDirectory)), Crlf(Sjis(kDirectory))},
        {"jis.txt", mailnet::testing::Jis(kDirectory), Crlf(Sjis(kDirectory))},
        {"mixed.txt", mixed, Crlf(Sjis("最初の行\n日本語\n"))},
        {"long.txt", "a\n" + longLine + "\nz",
         Crlf("a\n" + longLine.substr(0, 255) + "\n" + longLine.substr(255) + "\nz\n")},
        {"empty.txt", "", ""},
    };
    for (const Row& r : rows)
        server_.Put(r.name, r.stored);
    StartServer();
    // With an owner given, a failure would show a box, so an unscripted box object also proves
    // that the transfers are silent.
    ScriptedMessageBox boxes;  // no box may appear
    Slot slot(FtpServer::kUser, FtpServer::kPassword);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::string local = home_.File(std::string(r.name) + ".local");
        ASSERT_EQ(FTPTEXTFILE(*slot, TestOwner(), r.name, local.c_str()), 0) << server_.Log();
        EXPECT_EQ(ReadLocal(local), r.local);
    }
}

TEST_F(FtpTest, LongKanjiLinesBreakBetweenCharacters) {
    // 255 bytes would end inside the 128th character: the piece stops
    // before it, and nothing is garbled.
    std::string line = "a";
    for (int i = 0; i < 200; ++i)
        line += "漢";
    server_.Put("kanji.txt", mailnet::testing::Euc(line + "\n"));
    StartServer();
    Slot slot(FtpServer::kUser, FtpServer::kPassword);
    std::string local = home_.File("kanji.local");
    ASSERT_EQ(FTPTEXTFILE(*slot, nullptr, "kanji.txt", local.c_str()), 0);
    std::string sjis = Sjis(line);
    // The line is 1 + 200 * 2 = 401 bytes in Shift_JIS. The first piece holds "a" and 127 kanji, 1
    // + 254 = 255 bytes; the second holds the other 73 kanji in 146 bytes.
    EXPECT_EQ(ReadLocal(local), sjis.substr(0, 255) + "\r\n" + sjis.substr(255) + "\r\n");
}

TEST_F(FtpTest, FailuresAndTheirMessages) {
    server_.Put("late-directory.txt", "late\n");
    server_.Put("present.txt", "here\n");
    StartServer();
    // The rows fail at different stages: login, RETR, a late answer to RETR, and storing the
    // result. The last one gets its data and fails only on the local path, whose directory does
    // not exist.
    struct Row {
        const char* name;
        const char* user;
        const char* pass;
        const char* remote;
        // Held as a string because the path is built on the spot; a bare pointer into it would
        // dangle once the table is made.
        std::string local;
        const char* message;
    } rows[] = {
        {"wrong password", FtpServer::kUser, "wrong", "present.txt", home_.File("a"),
         "ftpｻｰﾊﾞｰにﾛｸﾞｲﾝできませんでした。"},
        {"missing file", FtpServer::kUser, FtpServer::kPassword, "absent.txt", home_.File("b"),
         "ftp-dataの接続に失敗しました。"},
        {"answer after two seconds", FtpServer::kUser, FtpServer::kPassword, "late-directory.txt",
         home_.File("c"), "ftp-dataの接続に失敗しました。"},
        {"local file cannot be made", FtpServer::kUser, FtpServer::kPassword, "present.txt",
         home_.File("no/such/dir/d"), "ﾌｧｲﾙの作成に失敗しました。"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ScriptedMessageBox boxes;
        boxes.Expect(Msg(r.message));
        Slot slot(r.user, r.pass);
        EXPECT_EQ(FTPTEXTFILE(*slot, TestOwner(), r.remote, r.local.c_str()), -1);
        // A failed retrieval must not leave a partial or empty file behind.
        EXPECT_FALSE(mavo::FileExists(r.local));
    }
    // The server is still fine afterwards, and a failure keeps an older copy.
    std::string local = home_.Write("keep.txt", "old copy\r\n");
    Slot slot(FtpServer::kUser, FtpServer::kPassword);
    {
        ScriptedMessageBox boxes;
        // The messages were checked above. Here only the fate of the older local file matters.
        boxes.AllowAny();
        EXPECT_EQ(FTPTEXTFILE(*slot, TestOwner(), "absent.txt", local.c_str()), -1);
    }
    EXPECT_EQ(ReadLocal(local), "old copy\r\n");
    // The same slot works again after its failed retrieval, and success now replaces the old copy.
    EXPECT_EQ(FTPTEXTFILE(*slot, TestOwner(), "present.txt", local.c_str()), 0);
    EXPECT_EQ(ReadLocal(local), "here\r\n");
}

// Connects from `from` to 127.0.0.1:port and sends `bytes`.
void ConnectAndSend(const char* from, int port, const std::string& bytes) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in src{};
    src.sin_family = AF_INET;
    inet_pton(AF_INET, from, &src.sin_addr);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&src), sizeof src), 0);
    sockaddr_in dst{};
    dst.sin_family = AF_INET;
    dst.sin_port = htons(static_cast<uint16_t>(port));
    dst.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A refused connection is no error here, as the client may turn the stranger away.
    // MSG_NOSIGNAL keeps a send to a closed socket from ending the test process with SIGPIPE.
    if (connect(fd, reinterpret_cast<sockaddr*>(&dst), sizeof dst) == 0)
        send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    // Closing also marks the end of the file: in FTP's stream mode the data has no length of its
    // own.
    close(fd);
}

TEST(FtpDataConnection, OnlyTheServerMayConnect) {
    // After PORT, someone at another address connects first and sends forged
    // data; then the server sends the real file. Only the server's counts.
    // The preliminary reply is 150 here; the server's own "226" ends it.
    ScriptedServer server([](ScriptedConnection& c) {
        c.Send("220 ftp\r\n");
        c.ReadLine();  // USER
        c.Send("331 pass\r\n");
        c.ReadLine();  // PASS
        c.Send("230 in\r\n");
        // PORT carries four address bytes and then the port as high and low byte. With 195,80 the
        // port would be 195 * 256 + 80 = 50000.
        auto port = c.ReadLine();
        int h1, h2, h3, h4, p1, p2;
        ASSERT_TRUE(port && sscanf(port->c_str(), "PORT %d,%d,%d,%d,%d,%d", &h1, &h2, &h3, &h4, &p1,
                                   &p2) == 6);
        // The four bytes are folded into one number for a single check: 127 * 1000 + 0 + 0 + 1 =
        // 127001 for 127.0.0.1.
        EXPECT_EQ(h1 * 1000 + h2 * 100 + h3 * 10 + h4, 127001) << "the control connection's own";
        c.Send("200 ok\r\n");
        c.ReadLine();  // RETR
        c.Send("150 opening\r\n");
        // The stranger comes first on purpose. A client that took the first connection would store
        // "forged"; it has to drop that one and go on accepting until the server's arrives.
        ConnectAndSend("127.0.0.2", p1 * 256 + p2, "forged\n");
        ConnectAndSend("127.0.0.1", p1 * 256 + p2, "genuine\n");
        c.Send("226 done\r\n");
        c.ReadLine();  // QUIT
        c.Send("221 bye\r\n");
        c.Close();
    });
    SETSERVICEPORT("ftp", server.Port());
    mavo::testing::TempDir dir("mavoftp");
    std::string local = dir.File("dir.txt");
    Slot slot("u", "p");
    ScriptedMessageBox boxes;
    EXPECT_EQ(FTPTEXTFILE(*slot, TestOwner(), "dir.txt", local.c_str()), 0);
    EXPECT_EQ(ReadLocal(local), "genuine\r\n");
    // Join hands over the lines the server read, in order. The third is PORT, whose numbers change
    // from run to run, so the script checks it instead.
    auto lines = server.Join();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "USER u");
    EXPECT_EQ(lines[1], "PASS p");
    EXPECT_EQ(lines[3], "RETR dir.txt");
    EXPECT_EQ(lines[4], "QUIT");
}

}  // namespace
