/*
 * Runs a search over folders, messages and body text as steps driven by posted messages. A report
 * from the dialog goes through ApplyReport, which names at most one next step; that step is posted
 * to the main window and returns through the handlers set by RegisterFolderSearch. FindFolder,
 * FindMail and FindText then search and either show the hit or tell the user there is no data.
 * They all work with the one FolderSearchState that the dialog is also given.
 */
#include "mavo3/app/folder_search_commands.h"

#include <QPointer>
#include <QTextBlock>
#include <memory>

#include "mavo3/app/body_lines.h"
#include "mavo3/app/folder_pane.h"
#include "mavo3/app/main_frame.h"
#include "mavo3/app/message_box.h"
#include "mavo3/app/reader_panes.h"
#include "mavo3/reader/cm_body_view.h"
#include "mavo3/reader/cm_list_view.h"
#include "mavo3/reader/folder_search.h"
#include "mavo3/reader/folder_search_dialog.h"
#include "mavo3/reader/mail_reader.h"
#include "mavo3/res/command_ids.h"
#include "mavo3/res/private_messages.h"
#include "mavo3/res/text_ids.h"
#include "mavo3/store/mail_store.h"
#include "platform/qt/text.h"
#include "platform/ui.h"

namespace mavo {
namespace {

class FolderSearch {
  public:
    explicit FolderSearch(MainFrame& frame) : frame_(frame) {}

    void Open() {
        if (state_.dialogOpen)
            return;
        // The report callback captures this, so the FolderSearch must live for as long as the
        // dialog can report.
        auto* d = new FolderSearchDialog(
            state_, [this](const FolderSearchReport& r) { Report(r); }, &frame_);
        dialog_ = d;
        state_.Opened();
        d->show();
    }

    // View is built anew for each report, so ApplyReport judges by the folder, caret and message
    // count of this moment.
    void Report(const FolderSearchReport& r) {
        switch (ApplyReport(state_, r, View())) {
            case FolderSearchStep::FindFolder:
                PostToWindow(frame_.Handle(), MSG_FIND_FOLDER, 0, 0);
                break;
            case FolderSearchStep::FindMail:
                PostToWindow(frame_.Handle(), MSG_FIND_MAIL, 0, 0);
                break;
            case FolderSearchStep::FindText:
                PostToWindow(frame_.Handle(), MSG_FIND_TEXT, 0, 0);
                break;
            case FolderSearchStep::None:
                break;
        }
    }

    // FindFolderStep calls the lambda with a row of the pane to ask whether that folder has a hit;
    // a negative result means no folder was found.
    void FindFolder() {
        CForderView* pane = frame_.FolderPane();
        const int selected = pane->Selected();
        int found = -1;
        {
            // The inner block ends the wait cursor before a message box can appear.
            WaitCursorScope wait;
            store::MailStore& open = frame_.CurrentFolder();
            found = FindFolderStep(state_, pane->Count(), [&](int p) {
                // The selected row is taken to be the folder the window has open, so its store is
                // searched directly; other rows get a temporary read-only store of their own.
                if (p == selected)
                    return open.IsOpen() && open.Search(0, state_.text, state_.matchCase) >= 0;
                store::MailStore other(frame_.Settings().HomeDir());
                // A folder that cannot be opened counts as one without a hit.
                if (!other.Open(pane->FolderAt(p), store::MailStore::Access::ReadOnly))
                    return false;
                const bool hit = other.Search(0, state_.text, state_.matchCase) >= 0;
                other.Close();
                return hit;
            });
        }
        if (found < 0) {
            AppMessageBoxId(res::kMsgNoData, MB_OK);
            return;
        }
        // Select posts nothing, so the message a user's choice would send has to be posted
        // explicitly.
        pane->Select(found);
        PostToWindow(frame_.Handle(), MSG_OPEN_FOLDER, static_cast<uintptr_t>(found), -1);
    }

    // The search yields a message number, while MSG_SHOW_MAIL wants a place in the list, so
    // PositionOf converts it. View goes the other way with MessageAt.
    void FindMail() {
        store::MailStore& open = frame_.CurrentFolder();
        int32_t m = -1;
        {
            WaitCursorScope wait;
            m = FindMailStep(state_, [&](int32_t first) {
                return open.Search(first, state_.text, state_.matchCase);
            });
        }
        if (m < 0) {
            AppMessageBoxId(res::kMsgNoData, MB_OK);
            return;
        }
        // Quietly: a cleared selection reported as the user's would show the
        // caret message again and select it beside the hit.
        frame_.Panes().List().DeselectAll();
        PostToWindow(frame_.Handle(), MSG_SHOW_MAIL, PositionToParam(open.PositionOf(m)), 0);
    }

    // The hit's line serves as an index into BodyLines and as a block number of the document, so
    // the two must match line for line. Its start and end refer to the std::string line;
    // BodyLineColumn turns them into columns of the block's QString.
    void FindText() {
        if (frame_.CurrentFolder().Count() < 1) {
            AppMessageBoxId(res::kMsgNoData, MB_OK);
            return;
        }
        const std::vector<std::string> lines = BodyLines(frame_);
        const std::optional<TextHit> hit = FindTextStep(state_, lines);
        if (!hit) {
            AppMessageBoxId(res::kMsgNoData, MB_OK);
            return;
        }
        CMBodyView& body = frame_.Panes().BodyView();
        const QTextBlock b = body.document()->findBlockByNumber(hit->line);
        const QString line = b.text();
        const int from = BodyLineColumn(line, hit->start);
        const int to = BodyLineColumn(line, hit->end);
        body.ScrollToLine(hit->line);
        QTextCursor c(body.document());
        // The first call sets the anchor, the second drags the caret: with the block at 100 and
        // columns 4 to 9, positions 104 to 109 are selected and the caret ends at 109.
        c.setPosition(b.position() + from);
        c.setPosition(b.position() + to, QTextCursor::KeepAnchor);
        body.setTextCursor(c);
        body.setFocus();
    }

  private:
    FolderSearchView View() {
        FolderSearchView v;
        v.folderCount = frame_.FolderPane()->Count();
        v.selectedFolder = frame_.FolderPane()->Selected();
        store::MailStore& open = frame_.CurrentFolder();
        // A store that is not open is reported as having no messages.
        v.messageCount = open.IsOpen() ? open.Count() : 0;
        v.caretMessage = open.MessageAt(frame_.Panes().List().Caret());
        return v;
    }

    MainFrame& frame_;
    FolderSearchState state_;
    QPointer<FolderSearchDialog> dialog_;
};

}  // namespace

// Each lambda holds a share of the FolderSearch, which therefore lives until the last handler is
// dropped. It keeps only a reference to the frame, so the frame must outlive the handlers.
void RegisterFolderSearch(MainFrame& frame, std::map<unsigned, std::function<void()>>& handlers) {
    auto search = std::make_shared<FolderSearch>(frame);
    handlers[cmd::kFolderSearch] = [search] { search->Open(); };
    frame.SetMessageHandler(MSG_FIND_FOLDER,
                            [search](const PostedMessage&) { search->FindFolder(); });
    frame.SetMessageHandler(MSG_FIND_MAIL, [search](const PostedMessage&) { search->FindMail(); });
    frame.SetMessageHandler(MSG_FIND_TEXT, [search](const PostedMessage&) { search->FindText(); });
}

}  // namespace mavo
