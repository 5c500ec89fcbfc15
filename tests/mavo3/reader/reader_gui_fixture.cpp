/*
 * Puts a real MailReader between real list and body widgets and plays the main window for it. What
 * the reader posts collects in the services' poster and in the host's command list; Pump hands it
 * back until both are empty. Open pumps by itself, whereas after Click or a direct reader call a
 * test has to call Pump to see the effects.
 */
#include "reader_gui_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include "mavo3/res/private_messages.h"

namespace mavo::testing {

void EnsureApplication() {
    // QApplication keeps references to argc and argv, so they are static and live as long as it
    // does.
    static int argc = 1;
    static char name[] = "reader_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = qApp ? nullptr : new QApplication(argc, argv);
    (void)app;
}

ReaderWindow::ReaderWindow(const std::string& home, std::vector<std::string> folders,
                           int sortType) {
    EnsureApplication();
    host.store.SetHome(home);
    host.folders = std::move(folders);
    host.sortType = sortType;
    // The layout belongs to the window, and adding the splitter makes the window own it and both
    // panes. The raw pointers are therefore never deleted here.
    auto* layout = new QVBoxLayout(&window);
    splitter = new QSplitter(Qt::Vertical);
    list = new CMListView;
    body = new CMBodyView;
    splitter->addWidget(list);
    splitter->addWidget(body);
    layout->addWidget(splitter);
    window.resize(640, 480);
    splitter->setSizes({200, 280});
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    reader = std::make_unique<MailReader>(host, *list, *body);
}

// The reader was built on the panes, so it goes while the window still keeps them alive.
ReaderWindow::~ReaderWindow() {
    reader.reset();
}

// Works in batches: both queues are emptied first, so anything posted during handling waits for
// the next round. The limit of 1000 rounds turns an endless exchange of messages into a test
// failure instead of a hang.
void ReaderWindow::Pump() {
    for (int round = 0; round < 1000; ++round) {
        QCoreApplication::processEvents();
        std::vector<PostedMessage> messages = services.poster.TakeAll();
        std::vector<unsigned> commands;
        commands.swap(host.commands);
        if (messages.empty() && commands.empty())
            return;
        for (const auto& m : messages) {
            posted.push_back(m);
            EXPECT_EQ(m.window, host.Window());
            EXPECT_TRUE(Deliver(m));
        }
        for (unsigned c : commands)
            EXPECT_TRUE(reader->HandleCommand(c));
    }
    ADD_FAILURE() << "messages never stop";
}

bool ReaderWindow::Deliver(const PostedMessage& m) {
    switch (m.message) {
        case MSG_OPEN_FOLDER:
            reader->OpenFolder(PositionParam(m.wParam), static_cast<int>(m.lParam));
            return true;
        case MSG_LIST_LOADED:
            reader->ListLoaded(PositionParam(m.wParam));
            return true;
        case MSG_SHOW_MAIL:
            reader->ShowMail(PositionParam(m.wParam));
            return true;
        default:
            return false;
    }
}

ReadingState ReaderWindow::State() const {
    return {host.store.Count(), list->Caret(), host.store.ListKeys() != nullptr, host.sortType};
}

void ReaderWindow::Open(int folderPosition, int select) {
    reader->OpenFolder(folderPosition, select);
    Pump();
}

void ReaderWindow::Click(int position, bool add) {
    QModelIndex i = list->model()->index(position, 0);
    // The line must be scrolled into view first, or its rectangle could lie outside the viewport
    // and the click would miss.
    list->scrollTo(i);
    QRect r = list->visualRect(i);
    QTest::mouseClick(list->viewport(), Qt::LeftButton,
                      add ? Qt::ControlModifier : Qt::KeyboardModifiers(), r.center());
}

}  // namespace mavo::testing
