/*
 * Exercises the Qt services: posted messages, timers, message boxes, the wait cursor and the file
 * dialog. In the first two tests a `QtServices` object stands behind `PostToWindow` and
 * `Timers()`, and a registered `Receiver` collects what arrives once Qt dispatches its events. The
 * dialog tests install a `ModalDriver` that answers in place of a user, and put the previous one
 * back at the end.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <thread>

#include "platform/qt/common_dialogs.h"
#include "platform/qt/modal.h"
#include "platform/qt/qt_services.h"
#include "platform/qt/window_handle.h"

namespace mavo::qt {
namespace {

// `QApplication` refers to `argc` and `argv` for its whole life, so both are static. The tests
// share one application, created on the first call and never deleted.
QApplication& App() {
    static int argc = 1;
    static char name[] = "qt-services-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

class Receiver : public QObject {
  public:
    bool event(QEvent* e) override {
        if (e->type() == PostedEvent::Type()) {
            got.push_back(static_cast<PostedEvent*>(e)->Message());
            return true;
        }
        return QObject::event(e);
    }
    std::vector<PostedMessage> got;
};

TEST(QtPoster, DeliversToRegisteredWindowsFromAnyThreadAndNeverToGoneOnes) {
    App();
    QtServices services;
    Receiver r;
    RegisterWindow(&r);
    // The event goes into the queue of the thread that owns `r`, so joining is not enough: `got`
    // stays empty until `sendPostedEvents` below.
    std::thread t([&] { EXPECT_TRUE(PostToWindow(HandleOf(&r), 0x502, 3, -1)); });
    t.join();
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(r.got.size(), 1u);
    EXPECT_EQ(r.got[0].message, 0x502u);
    EXPECT_EQ(r.got[0].wParam, 3u);
    EXPECT_EQ(r.got[0].lParam, -1);

    auto gone = std::make_unique<Receiver>();
    RegisterWindow(gone.get());
    // The handle is taken while the window exists; after `reset()` it names a destroyed one, and
    // posting to it has to return false.
    MAVO_HWND h = HandleOf(gone.get());
    gone.reset();
    EXPECT_FALSE(PostToWindow(h, 0x501, 0, 0));
    Receiver unregistered;
    EXPECT_FALSE(PostToWindow(HandleOf(&unregistered), 0x501, 0, 0));
}

TEST(QtTimers, TicksArePostedUntilKilled) {
    App();
    QtServices services;
    Receiver r;
    RegisterWindow(&r);
    ASSERT_TRUE(Timers().SetTimer(HandleOf(&r), 7, 5));
    EXPECT_TRUE(services.timers.IsActive(HandleOf(&r), 7));
    QElapsedTimer clock;
    clock.start();
    // Two ticks show that the 5 ms timer repeats; past 3000 ms the loop gives up and the assertion
    // below reports it.
    while (r.got.size() < 2 && clock.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_GE(r.got.size(), 2u);
    EXPECT_EQ(r.got[0].message, kTimerMessage);
    EXPECT_EQ(r.got[0].wParam, 7u);
    EXPECT_TRUE(Timers().KillTimer(HandleOf(&r), 7));
    EXPECT_FALSE(Timers().KillTimer(HandleOf(&r), 7));
    EXPECT_FALSE(Timers().SetTimer(nullptr, 1, 5));
}

TEST(QtMessageBox, ButtonsIconsDefaultsAndAnswers) {
    App();
    struct Case {
        unsigned type;
        QMessageBox::StandardButtons buttons;
        QMessageBox::Icon icon;
        QMessageBox::StandardButton def;
    };
    // A type combines a button set, an icon and a default position. With `MB_YESNO |
    // MB_DEFBUTTON2` the second button, No, is the default; without a `MB_DEFBUTTON` flag it is
    // the first.
    const Case cases[] = {
        {MB_OK, QMessageBox::Ok, QMessageBox::NoIcon, QMessageBox::Ok},
        {MB_OKCANCEL | MB_ICONEXCLAMATION, QMessageBox::Ok | QMessageBox::Cancel,
         QMessageBox::Warning, QMessageBox::Ok},
        {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, QMessageBox::Yes | QMessageBox::No,
         QMessageBox::Question, QMessageBox::No},
        {MB_YESNOCANCEL | MB_ICONSTOP, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
         QMessageBox::Critical, QMessageBox::Yes},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3,
         QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, QMessageBox::NoIcon,
         QMessageBox::Ignore},
        {MB_RETRYCANCEL | MB_ICONINFORMATION, QMessageBox::Retry | QMessageBox::Cancel,
         QMessageBox::Information, QMessageBox::Retry},
    };
    for (const Case& c : cases) {
        auto box = QtMessageBox::Build(nullptr, "text", "Mavo3", c.type);
        EXPECT_EQ(box->standardButtons(), c.buttons) << c.type;
        EXPECT_EQ(box->icon(), c.icon) << c.type;
        EXPECT_EQ(box->standardButton(box->defaultButton()), c.def) << c.type;
        EXPECT_EQ(box->windowTitle(), "Mavo3");
    }
    // Shown through the modal routine: the driver presses No.
    QtMessageBox service;
    // The driver returns 0, yet `Show` has to answer `IDNO`: the result follows the clicked
    // button, not the driver's return value.
    ModalDriver prev = SetModalDriver([](QDialog& d) {
        auto& box = static_cast<QMessageBox&>(d);
        EXPECT_EQ(box.text(), QString::fromUtf8("ﾌｫﾙﾀﾞ"));
        box.button(QMessageBox::No)->click();
        return 0;
    });
    EXPECT_EQ(service.Show(nullptr, "\xcc\xab\xd9\xc0\xde", "Mavo3", MB_YESNO), IDNO);
    // Closed without a button: the escape answer (Cancel), else the first.
    SetModalDriver([](QDialog&) { return 0; });
    EXPECT_EQ(service.Show(nullptr, "x", "", MB_YESNOCANCEL), IDCANCEL);
    EXPECT_EQ(service.Show(nullptr, "x", "", MB_YESNO), IDYES);
    SetModalDriver(prev);
}

TEST(QtWaitCursor, NestsAndRestores) {
    App();
    QtWaitCursor c;
    c.Begin();
    c.Begin();
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    c.End();
    EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
    c.End();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    c.End();  // unbalanced End does nothing
    EXPECT_EQ(c.Depth(), 0);
}

TEST(CommonDialogs, FiltersAndTheFileDialogThroughTheModalRoutine) {
    App();
    // Names and patterns alternate between bars, and an empty field ends the list. Entries are
    // joined by `;;`, and the semicolon between two patterns of one entry becomes a space.
    EXPECT_EQ(QtFilterOf("Folder|*.*||"), "Folder (*.*)");
    EXPECT_EQ(QtFilterOf("Programs|*.EXE;*.COM|All|*.*||"), "Programs (*.EXE *.COM);;All (*.*)");
    EXPECT_EQ(QtFilterOf(""), "");
    QtCommonDialogs dialogs;
    int shown = 0;
    ModalDriver prev = SetModalDriver([&](QDialog& d) {
        ++shown;
        EXPECT_EQ(d.windowTitle(), QString::fromUtf8("ﾌｫﾙﾀﾞ"));
        return int(QDialog::Rejected);
    });
    CommonDialogs::FileRequest r;
    r.title = "\xcc\xab\xd9\xc0\xde";
    r.filter = "a|*.*||";
    r.mustExist = true;
    EXPECT_EQ(dialogs.OpenFile(r), std::nullopt);
    EXPECT_EQ(shown, 1);
    // The driver holds a reference to the local `shown`, so it has to be taken out before this
    // scope ends.
    SetModalDriver(prev);
}

}  // namespace
}  // namespace mavo::qt
