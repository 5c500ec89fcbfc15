// PostWindow: the notification window that lives, minimised, from connect to
// disconnect. Its timer ticks once a minute; every MailChkTime minutes it asks
// the POP3 server (on a worker thread, so nothing stops painting) how many
// messages wait. A change shows the new-mail icon and the count in the title,
// flashes and beeps and, with PostTop, opens the notice box 1555. Opening the
// window (restoring it, its menu item, the notice's "読込(&R)" or a click on
// the tray icon where the desktop has a tray) has the main window receive.
//
// Posted messages: MSG_CHECK_MAIL (check now), MSG_MAIL_COUNT (wParam: the
// messages a receive left on the server) and MSG_SHOW_NOTICE (wParam: new
// messages to announce).
//
// A check that finds fewer messages than known (mail taken from the server
// by other means) updates the count in the title and announces nothing; the
// icon returns to "no mail" when nothing is left, and an open notice keeps
// what it said.
#pragma once

#include <QElapsedTimer>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>
#include <atomic>

#include "mavo3/notify/mail_check.h"
#include "mavo3/notify/post_host.h"
#include "mavo3/notify/post_notice.h"
#include "platform/qt/off_gui_thread.h"
#include "platform/types.h"

namespace mavo::notify {

class PostWindow : public QWidget {
    Q_OBJECT
  public:
    enum class TrayUse { Auto, Never, Always };
    struct Options {
        int tickMs = 60000;  // the "minute" of the timer
        // Auto: a tray icon where the desktop has a system tray.
        TrayUse tray = TrayUse::Auto;
        // While a modal box is open a due check waits this long and looks
        // again, so that its result never lands under the user's answer.
        int modalRetryMs = 500;
    };

    explicit PostWindow(PostHost& host);
    PostWindow(PostHost& host, Options options);
    ~PostWindow() override;
    PostWindow(const PostWindow&) = delete;
    PostWindow& operator=(const PostWindow&) = delete;

    // Shows the window minimised, starts the timer, takes 0 as the known
    // count and posts MSG_CHECK_MAIL. False when the window could not be
    // shown (the connection then works without it).
    bool Start();
    // Waits for a running check, closes the notice, stops the timer and
    // closes the window. Called at disconnect and exit; the destructor too.
    void Stop();

    // Waits for a running check and takes its result (events other than user
    // input keep flowing meanwhile).
    void FinishCheck();

    // The three messages, also callable directly.
    void CheckMail();
    void OnMailCount(int count);
    void ShowNotice(int newMail);
    // What opening the window does.
    void Open();

    MAVO_HWND Handle() const;
    PostIcon Icon() const { return icon_; }
    int Known() const { return check_.Known(); }
    int Minutes() const { return check_.Minutes(); }
    bool Running() const { return running_; }
    bool Checking() const { return checking_; }
    PostNotice* Notice() const { return notice_; }
    QSystemTrayIcon* Tray() const { return tray_; }
    QMenu* SystemMenu() const { return &const_cast<PostWindow*>(this)->menu_; }

  signals:
    // A check has ended with POPREAD's result.
    void CheckEnded(int result);

  protected:
    bool event(QEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

  private:
    void OnTick();
    void CheckDone(int16_t result);
    void SetIcon(PostIcon icon);
    void UpdateTitle();
    void WaitForCheck();

    static constexpr int kRestoreEchoMs = 300;

    PostHost& host_;
    Options options_;
    QElapsedTimer reminimized_;
    MailCheck check_;
    QTimer timer_;
    QMenu menu_;
    QPointer<PostNotice> notice_;
    QSystemTrayIcon* tray_ = nullptr;
    PostIcon icon_ = PostIcon::Initial;
    qt::OffGuiJob worker_;
    std::atomic<int16_t> result_{-1};
    bool running_ = false;
    bool checking_ = false;
    bool closing_ = false;
};

}  // namespace mavo::notify
