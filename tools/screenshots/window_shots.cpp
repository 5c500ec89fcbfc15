// window_shots: pictures of the main window with mail in its inbox and of the
// compose window filled from a mailto: link, on Qt's offscreen platform, on
// a home directory and profile of their own that are removed afterwards.
//
//   window_shots OUTDIR    writes OUTDIR/main-window.png, compose-window.png
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>
#include <cstdio>
#include <string>
#include <vector>

#include "mavo3/app/compose_commands.h"
#include "mavo3/app/launch_compose.h"
#include "mavo3/app/main_frame.h"
#include "mavo3/app/mavo_app.h"
#include "mavo3/app/password_vault.h"
#include "mavo3/res/private_messages.h"
#include "platform/encoding.h"
#include "platform/qt/modal.h"
#include "platform/qt/translations.h"
#include "platform/ui.h"

namespace {

// All text here is UTF-8 and body lines end in a bare "\n"; Stored turns both into the form the
// inbox file holds.
struct Sample {
    const char* from;
    const char* subject;
    const char* date;
    const char* body;
};

// Mail as the inbox keeps it after a receive: Shift_JIS, CR LF, "." at the end.
const Sample kInbox[] = {
    {"suzuki@example.co.jp", "会議の日程について", "Mon, 15 Jan 2024 09:12:00 +0900",
     "来週の会議は火曜日の午後二時からです。\n会議室は三階の第一会議室です。\n"},
    {"tanaka@example.co.jp", "Re: 見積書送付のお願い", "Tue, 16 Jan 2024 13:05:00 +0900",
     "見積書をお送りします。\nご確認のほどよろしくお願いいたします。\n"},
    {"info@example.com", "システムメンテナンスのお知らせ", "Wed, 17 Jan 2024 18:30:00 +0900",
     "今週末にメールサーバーの保守作業を行います。\n土曜日の午前零時から六時まで、"
     "メールの受信と送信ができません。\n"},
    {"sato@example.jp", "ﾊﾝｶｸｶﾅの件名", "Thu, 18 Jan 2024 08:45:00 +0900",
     "半角カナ（ｶﾀｶﾅ）を含むメールです。\n"},
};

// Builds the message in UTF-8 and converts it once at the end, so headers and body end up in the
// same encoding.
std::string Stored(const Sample& s) {
    std::string m = "From: " + std::string(s.from) + "\r\nTo: yamada@example.co.jp\r\n" +
                    "Subject: " + s.subject + "\r\nDate: " + s.date + "\r\n\r\n";
    // Scanning byte by byte cannot split a character, since every byte of a multibyte UTF-8
    // sequence is above 0x7F. A body "a\nb\n" comes out as "a\r\nb\r\n", which leaves the closing
    // "." on a line of its own.
    for (const char* p = s.body; *p; ++p) {
        if (*p == '\n')
            m += '\r';
        m += *p;
    }
    return mavo::Utf8ToSjis(m + ".\r\n");
}

// Creates missing parent directories first, so callers can name a path in a tree that does not
// exist yet. A failed open or a short write gives false; empty bytes give 0 == 0, so an empty file
// counts as success.
bool Write(const QString& path, const std::string& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) &&
           f.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
}

// Ten passes, because handling one event can queue others. Each pass is capped at about 20 ms and
// returns early when nothing is pending.
void Settle() {
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Lets pending events run before grabbing, so the picture shows the layout and content they
// produce.
bool Save(QWidget& w, const QString& path) {
    Settle();
    if (!w.grab().save(path)) {
        std::fprintf(stderr, "window_shots: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before QApplication is constructed, because the platform plugin is chosen there.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Checked after QApplication, which removes the Qt options it recognises from argc and argv.
    if (argc != 2) {
        std::fputs("usage: window_shots OUTDIR\n", stderr);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    mavo::qt::InstallJapaneseQtTranslations(app);

    // Declared ahead of the vault and the application, so it is destroyed after them and the files
    // outlast their users.
    QTemporaryDir dir;
    const QString home = dir.filePath("home");
    std::string inbox;
    for (const Sample& s : kInbox)
        inbox += Stored(s);
    bool ok = Write(home + QString::fromUtf8("/FORDER/受信ﾄﾚｲ"), inbox);
    // Once a write fails, the && skips the remaining ones and ok stays false.
    for (const char* folder : {"ML", "個人", "仕事"})
        ok = ok && Write(home + "/FORDER/" + QString::fromUtf8(folder), "");
    const QString profile = dir.filePath("cfg/MAVO3.INI");
    ok = ok && Write(profile,
                     mavo::Utf8ToSjis("[Host]\r\nServer=mail.example.co.jp\r\n"
                                      "UserName=yamada\r\n[User]\r\nHomeDir=" +
                                      home.toStdString() + "\r\nMailAdr=yamada@example.co.jp\r\n"));
    if (!ok) {
        std::fputs("window_shots: cannot write the sample home\n", stderr);
        return 1;
    }

    // The Connect dialog of the first command is cancelled: offline.
    mavo::qt::SetModalDriver([](QDialog&) { return int(QDialog::Rejected); });
    // The options keep only a pointer to this vault, so it has to outlive the application object
    // declared below.
    mavo::EncryptedFileVault vault(dir.filePath("data/password.key").toStdString(),
                                   dir.filePath("cfg/password.dat").toStdString());
    mavo::MavoApp::Options options;
    options.profilePath = profile.toStdString();
    options.singleInstance = false;
    options.vaults = {&vault};
    mavo::MavoApp mavo(options);
    // The frame is dereferenced right after this, so any other start result ends the run here.
    if (mavo.Startup() != mavo::MavoApp::Start::Running)
        return 1;
    mavo::MainFrame& frame = *mavo.Frame();
    frame.resize(760, 520);
    Settle();
    mavo::PostToWindow(frame.Handle(), mavo::MSG_OPEN_FOLDER, 0, 2);
    ok = Save(frame, out + "/main-window.png");

    mavo::LaunchRequest link;
    link.mailto =
        "mailto:suzuki@example.co.jp?subject=%E4%BC%9A%E8%AD%B0%E3%81%AE%E6%97%A5%E7%A8%8B"
        "&body=%E9%88%B4%E6%9C%A8%E3%81%95%E3%82%93%0D%0A%0D%0A%E7%81%AB%E6%9B%9C%E6%97%A5"
        "%E3%81%AE%E5%8D%88%E5%BE%8C%E4%BA%8C%E6%99%82%E3%81%A7%E5%A4%A7%E4%B8%88%E5%A4%AB"
        "%E3%81%A7%E3%81%99%E3%80%82%0D%0A";
    if (mavo::OpenLaunchRequest(frame, mavo, link)) {
        // Save stands left of the && so that this picture is still attempted when the first one
        // failed.
        if (mavo::compose::CMavoSend* w = mavo::CurrentComposeWindow())
            ok = Save(*w, out + "/compose-window.png") && ok;
    }
    mavo.Exit();
    return ok ? 0 : 1;
}
