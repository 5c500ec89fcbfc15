/*
 * Runs the periodic mail check from a minimised window and turns its result into icon, title,
 * sound and notice. A due timer tick posts a message to the window; the check then claims the
 * host's connection, counts on a worker and ends in CheckDone, which releases the connection and
 * posts the notice. Menu, tray, restore and the notice's read button all lead to Open. Start must
 * come first, since running_ gates ticks, checks and counts, while checking_ marks a check whose
 * end has not been handled yet.
 */
#include "mavo3/notify/post_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QIcon>
#include <QWindowStateChangeEvent>

#include "mavo3/res/images.h"
#include "mavo3/res/private_messages.h"
#include "mavo3/res/strings.h"
#include "mavo3/res/text_ids.h"
#include "platform/qt/dialog_kit.h"
#include "platform/qt/text.h"
#include "platform/qt/window_handle.h"
#include "platform/ui.h"

namespace mavo::notify {
namespace {

QIcon IconImage(PostIcon icon) {
    switch (icon) {
        case PostIcon::NoMail:
            return QIcon(QStringLiteral(":/mavo3/icons/post_nomail.svg"));
        case PostIcon::NewMail:
            return QIcon(QStringLiteral(":/mavo3/icons/post_newmail.svg"));
        case PostIcon::Initial:
            break;
    }
    return QIcon(QStringLiteral(":/mavo3/icons/post_initial.svg"));
}

}  // namespace

PostWindow::PostWindow(PostHost& host) : PostWindow(host, Options{}) {}

PostWindow::PostWindow(PostHost& host, Options options)
    : QWidget(nullptr, Qt::Window), host_(host), options_(options) {
    (void)res::ImagesPresent();
    setObjectName("MavoPost");
    setWindowTitle(qt::ToQ(PostBaseTitle()));
    qt::NameControl(this, windowTitle());
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The program ends with its main window, whatever this window does.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(160, 40);
    qt::RegisterWindow(this);

    QAction* open = menu_.addAction(QStringLiteral("ﾎﾟｽﾄを開ける(&O)..."));
    open->setObjectName("openPost");
    connect(open, &QAction::triggered, this, &PostWindow::Open);

    timer_.setInterval(options_.tickMs);
    connect(&timer_, &QTimer::timeout, this, &PostWindow::OnTick);

    const bool tray = options_.tray == TrayUse::Always ||
                      (options_.tray == TrayUse::Auto && QSystemTrayIcon::isSystemTrayAvailable());
    if (tray) {
        tray_ = new QSystemTrayIcon(this);
        tray_->setContextMenu(&menu_);
        connect(tray_, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason why) {
                    if (why == QSystemTrayIcon::Trigger || why == QSystemTrayIcon::DoubleClick)
                        Open();
                });
    }
    SetIcon(PostIcon::Initial);
}

PostWindow::~PostWindow() {
    // The worker writes result_ through this object, so it must have ended before the members go.
    Stop();
    qt::UnregisterWindow(this);
}

MAVO_HWND PostWindow::Handle() const {
    return qt::HandleOf(const_cast<PostWindow*>(this));
}

bool PostWindow::Start() {
    if (running_)
        return true;
    showMinimized();
    if (!isVisible())
        return false;
    if (tray_) {
        tray_->setToolTip(windowTitle());
        tray_->show();
    }
    running_ = true;
    timer_.start();
    check_.ResetMinutes();
    // Needs running_ to be set already, because OnMailCount leaves early without it. It gives the
    // window its no-mail icon and a title with count 0.
    OnMailCount(0);
    PostToWindow(Handle(), MSG_CHECK_MAIL, 0, 0);
    return true;
}

void PostWindow::WaitForCheck() {
    // The worker may be showing a message box through the GUI thread, so
    // events keep flowing (without user input) until it has ended.
    while (checking_ && !worker_.Returned())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    // Its end is not reported any more.
    worker_ = {};
    // Still set when CheckDone did not get its turn in the loop above. The count is dropped, but
    // the status text and the connection must be given back here, or the host would stay busy.
    if (checking_) {
        checking_ = false;
        host_.SetStatusText(res::String(res::kIdlePrompt));
        host_.SetBusy(false);
    }
}

void PostWindow::FinishCheck() {
    while (checking_ && !worker_.Returned())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    // Tested again because the loop may already have run CheckDone through the event queue; the
    // result must not be taken twice.
    if (checking_)
        CheckDone(result_);
}

void PostWindow::Stop() {
    const bool wasRunning = running_;
    // Cleared before the wait below, which keeps events flowing: a tick or a posted check arriving
    // meanwhile then does nothing instead of starting another worker.
    running_ = false;
    timer_.stop();
    WaitForCheck();
    if (PostNotice* box = notice_) {
        notice_ = nullptr;
        delete box;
    }
    if (tray_)
        tray_->hide();
    if (wasRunning || isVisible()) {
        // Lets closeEvent accept this close and keeps changeEvent from treating a state change
        // during it as a restore.
        closing_ = true;
        close();
        closing_ = false;
    }
}

void PostWindow::OnTick() {
    if (!running_)
        return;
    // A check still under way counts as busy, so the due one is kept for a later tick rather than
    // lost.
    if (check_.Tick(host_.MailCheckMinutes(), host_.Busy() || checking_))
        PostToWindow(Handle(), MSG_CHECK_MAIL, 0, 0);
}

void PostWindow::CheckMail() {
    if (!running_ || checking_)
        return;
    // This test comes before the connection is claimed, so nothing has to be undone while the
    // modal box is open. The retry starts again at the top and ends by itself if the window has
    // been stopped.
    if (QApplication::activeModalWidget()) {
        QTimer::singleShot(options_.modalRetryMs, this, &PostWindow::CheckMail);
        return;
    }
    if (host_.Busy()) {
        check_.Postpone();
        return;
    }
    host_.SetBusy(true);
    host_.SetStatusText(res::Sjis("新着ﾒｰﾙﾁｪｯｸ中..."));
    checking_ = true;
    std::function<int16_t()> call = host_.CountCall();
    // The worker touches only the atomic result_; widgets and host are left to CheckDone. An empty
    // call yields -1, the same as a failed count.
    worker_ = qt::OffGuiJob::Start(
        [this, call = std::move(call)](qt::WorkContext&) { result_ = call ? call() : int16_t{-1}; },
        [this] { CheckDone(result_); });
}

void PostWindow::CheckDone(int16_t result) {
    if (!checking_)
        return;  // Stop() has finished the check already
    worker_ = {};
    checking_ = false;
    host_.SetStatusText(res::String(res::kIdlePrompt));
    // A failed check gives an outcome with nothing set: icon, title and known count stay as they
    // were, yet the connection is released and CheckEnded still goes out.
    const MailCheck::Outcome o = check_.Result(result);
    if (o.announce) {
        SetIcon(PostIcon::NewMail);
        QApplication::alert(this);
        QApplication::beep();
    } else if (o.noMailIcon) {
        SetIcon(PostIcon::NoMail);
    }
    if (o.changed)
        UpdateTitle();
    host_.SetBusy(false);
    if (o.announce && host_.PopUpNotice()) {
        // Posted rather than called, so the box opens from the event loop after this method has
        // finished. The cast is lossless because announce implies a positive number.
        PostToWindow(Handle(), MSG_SHOW_NOTICE, static_cast<uintptr_t>(o.newMail), 0);
        host_.RefreshCommandStates();
    }
    emit CheckEnded(result);
}

void PostWindow::OnMailCount(int count) {
    if (notice_)
        notice_->close();
    if (!running_)
        return;
    // What a receive leaves behind is not new mail, so the icon is reset even for a count above 0.
    // After 3 are left, a check that finds 3 changes nothing and one that finds 4 announces 1.
    SetIcon(PostIcon::NoMail);
    check_.SetKnown(count);
    UpdateTitle();
}

void PostWindow::ShowNotice(int newMail) {
    if (!notice_) {
        // A top-level box of its own: closing it must not activate (and so
        // open) the minimised window.
        auto* box = new PostNotice(host_.NoticeName(), newMail, nullptr);
        notice_ = box;
        connect(box, &QDialog::finished, this, [this, box] {
            // Cleared at once while the box itself is deleted later, so a new notice can open in
            // between; the comparison keeps a late signal of an old box from clearing the newer
            // one.
            if (notice_ == box)
                notice_ = nullptr;
            box->deleteLater();
        });
        connect(box, &PostNotice::ReadRequested, this, &PostWindow::Open);
        box->show();
    } else {
        notice_->Update(newMail);
    }
    notice_->raise();
    notice_->activateWindow();
}

void PostWindow::Open() {
    // While the connection is in use, even by the mail check itself, opening does nothing and is
    // not remembered.
    if (host_.Busy())
        return;
    if (notice_ && notice_->isVisible()) {
        notice_->raise();
        notice_->activateWindow();
        return;
    }
    host_.ReceiveMail();
}

void PostWindow::SetIcon(PostIcon icon) {
    icon_ = icon;
    const QIcon image = IconImage(icon);
    setWindowIcon(image);
    if (tray_)
        tray_->setIcon(image);
}

void PostWindow::UpdateTitle() {
    setWindowTitle(qt::ToQ(PostTitle(PostBaseTitle(), check_.Known())));
    qt::NameControl(this, windowTitle());
    if (tray_)
        tray_->setToolTip(windowTitle());
}

bool PostWindow::event(QEvent* e) {
    if (e->type() == qt::PostedEvent::Type()) {
        const PostedMessage& m = static_cast<qt::PostedEvent*>(e)->Message();
        switch (m.message) {
            case MSG_CHECK_MAIL:
                CheckMail();
                return true;
            case MSG_MAIL_COUNT:
                OnMailCount(static_cast<int>(m.wParam));
                return true;
            case MSG_SHOW_NOTICE:
                ShowNotice(static_cast<int>(m.wParam));
                return true;
            // Unknown posted messages are swallowed here and do not reach QWidget.
            default:
                return true;
        }
    }
    return QWidget::event(e);
}

// Restoring the window opens the post; the window itself stays an icon. The
// desktop may report the restore once more after the window is an icon again:
// a restore that soon after is that echo.
void PostWindow::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange || !running_ || closing_)
        return;
    const auto* change = static_cast<QWindowStateChangeEvent*>(e);
    if (isMinimized() || !(change->oldState() & Qt::WindowMinimized))
        return;
    // Measured before the deferred step below restarts the clock. A restore 100 ms after the last
    // minimising is an echo and opens nothing; one after 300 ms or more opens the post. The first
    // restore cannot be an echo, as the clock has not started.
    const bool echo = reminimized_.isValid() && reminimized_.elapsed() < kRestoreEchoMs;
    // Minimising again is put off until this state change has been handled. The conditions are
    // tested once more because Stop() or the desktop may have acted in between.
    QTimer::singleShot(0, this, [this] {
        if (running_ && !isMinimized()) {
            showMinimized();
            reminimized_.start();
        }
    });
    if (!echo)
        Open();
}

// The window has no Close item: the user's close is refused, the program's
// (Stop(), the application quitting) is not.
void PostWindow::closeEvent(QCloseEvent* e) {
    if (closing_ || !e->spontaneous())
        e->accept();
    else
        e->ignore();
}

void PostWindow::contextMenuEvent(QContextMenuEvent* e) {
    menu_.popup(e->globalPos());
}

}  // namespace mavo::notify
