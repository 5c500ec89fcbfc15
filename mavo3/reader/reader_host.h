// What the reading panes need from the main window. The main window
// implements this and hands itself to MailReader.
#pragma once

#include <string>

#include "platform/types.h"

namespace mavo {

class HeaderFilter;
namespace store {
class MailStore;
}

class ReaderHost {
  public:
    virtual ~ReaderHost() = default;

    // The main window's MailStore (the folder on display).
    virtual store::MailStore& Store() = 0;
    // The folder name at a folder-pane position; "" when there is none.
    virtual std::string FolderNameAt(int position) = 0;

    // The MailSortType setting (0 to 5).
    virtual int MailSortType() const = 0;
    virtual void SetMailSortType(int order) = 0;
    // The header display filter.
    virtual const HeaderFilter& Filter() const = 0;
    // Pixel height of the list font in use (12 small, 14 large).
    virtual int ListFontHeight() const = 0;

    // The window title (Shift_JIS).
    virtual std::string Title() const = 0;
    virtual void SetTitle(const std::string& title) = 0;
    // The status bar's message pane.
    virtual void SetStatusText(const std::string& text) = 0;
    // True while the main window is minimised.
    virtual bool IsMinimised() const = 0;

    // The window that MSG_LIST_LOADED and MSG_SHOW_MAIL are posted to.
    virtual MAVO_HWND Window() const = 0;
    // Posts a command to the main window (as a menu choice would).
    virtual void PostCommand(unsigned command) = 0;
};

}  // namespace mavo
