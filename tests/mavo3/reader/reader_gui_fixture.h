// A main window stand-in for the reading panes: a ReaderHost over a real
// MailStore, the real list and body widgets in a shown top-level window on
// the offscreen platform, and a pump that delivers posted messages and
// commands to the MailReader as the main window would.
#pragma once

#include <QSplitter>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "mavo3/reader/cm_body_view.h"
#include "mavo3/reader/cm_list_view.h"
#include "mavo3/reader/header_filter.h"
#include "mavo3/reader/mail_reader.h"
#include "mavo3/reader/reader_host.h"
#include "mavo3/reader/reading_commands.h"
#include "mavo3/store/mail_store.h"
#include "platform/testing/scripted_ui.h"
#include "reader_fixture.h"

namespace mavo::testing {

// The one QApplication of the test program.
void EnsureApplication();

class TestHost : public ReaderHost {
  public:
    store::MailStore& Store() override { return store; }
    std::string FolderNameAt(int position) override {
        return position >= 0 && position < int(folders.size()) ? folders[position] : "";
    }
    int MailSortType() const override { return sortType; }
    void SetMailSortType(int order) override { sortType = order; }
    const HeaderFilter& Filter() const override { return filter; }
    int ListFontHeight() const override { return listFontHeight; }
    std::string Title() const override { return title; }
    void SetTitle(const std::string& t) override { title = t; }
    void SetStatusText(const std::string& t) override { status = t; }
    bool IsMinimised() const override { return minimised; }
    MAVO_HWND Window() const override { return const_cast<TestHost*>(this); }
    void PostCommand(unsigned command) override { commands.push_back(command); }

    store::MailStore store;
    std::vector<std::string> folders;
    int sortType = 0;
    HeaderFilter filter;
    int listFontHeight = 12;
    std::string title = "Mavo3";
    std::string status;
    bool minimised = false;
    std::vector<unsigned> commands;
};

class ReaderWindow {
  public:
    // `home` holds the folders named in `folders` (folder-pane order).
    ReaderWindow(const std::string& home, std::vector<std::string> folders, int sortType = 0);
    ~ReaderWindow();

    // Delivers posted messages and commands until none are left.
    void Pump();
    // MSG_OPEN_FOLDER(position, select), then Pump().
    void Open(int folderPosition, int select = -1);
    // Hands one of the reading messages to the reader as the main window
    // does; false for any other message.
    bool Deliver(const PostedMessage& m);
    // What the main window's enable and tick rules see of the panes.
    ReadingState State() const;
    // Posted messages seen by Pump, in order.
    std::vector<PostedMessage> posted;
    // Clicks line `position` of the list (with Ctrl held when `add`).
    void Click(int position, bool add = false);

  private:
    struct AppFirst {
        AppFirst() { EnsureApplication(); }
    } appFirst_;  // the application exists before any widget

  public:
    TestHost host;
    HeadlessServices services;
    QWidget window;
    QSplitter* splitter;
    CMListView* list;
    CMBodyView* body;
    std::unique_ptr<MailReader> reader;
};

}  // namespace mavo::testing
