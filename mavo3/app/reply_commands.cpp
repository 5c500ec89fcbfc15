/*
 * Turns a stored message into the contents of a compose window and edits the templates. The four
 * message commands share Prepare, which picks the message, has the compose functions write the
 * text to the scratch file and return the header fields as a draft, and opens the window only when
 * that draft is Ready. A re-edited message also gets a callback that removes its queued original
 * after delivery.
 */
#include "mavo3/app/reply_commands.h"

#include "mavo3/app/compose_commands.h"
#include "mavo3/app/main_frame.h"
#include "mavo3/app/mavo_app.h"
#include "mavo3/app/message_box.h"
#include "mavo3/app/outbox_view_pause.h"
#include "mavo3/app/reader_panes.h"
#include "mavo3/compose/outbox_readers.h"
#include "mavo3/compose/reedit_original.h"
#include "mavo3/compose/reply_draft.h"
#include "mavo3/compose/template_dialog.h"
#include "mavo3/reader/cm_list_view.h"
#include "mavo3/res/command_ids.h"
#include "mavo3/res/text_ids.h"
#include "mavo3/store/folder_tree.h"
#include "mavo3/store/line_sink.h"
#include "mavo3/store/mail_operations.h"
#include "mavo3/store/mail_store.h"
#include "platform/file.h"
#include "platform/qt/modal.h"
#include "platform/ui.h"

namespace mavo {
namespace {

enum class Kind { Reply, ReplyAll, Forward, ReEdit };

// The selected message, or the caret's when nothing is selected.
int32_t ChosenMessage(MainFrame& frame) {
    CMListView& list = frame.Panes().List();
    std::vector<int32_t> selected = list.SelectedPositions();
    const int32_t position = selected.size() == 1 ? selected.front() : list.Caret();
    return position < 0 ? -1 : frame.CurrentFolder().MessageAt(position);
}

// Shows a changed message line in the list without reloading it. An update that failed, changed
// nothing or has no list position leaves the list alone. The line is moved out, so an update can
// be used once.
void PutBackListLine(MainFrame& frame, store::MailStore::FlagUpdate& u) {
    if (u.ok && u.changed && u.position >= 0)
        frame.Panes().List().ReplaceLine(u.position, std::move(u.line));
}

void Prepare(MainFrame& frame, MavoApp& owner, Kind kind) {
    // An open compose window ends the command here, before the scratch file is opened for writing.
    if (BringComposeForward())
        return;
    store::MailStore& store = frame.CurrentFolder();
    if (!store.IsOpen() || store.Count() == 0)
        return;
    const int32_t m = ChosenMessage(frame);
    if (m < 0)
        return;
    const std::string home = owner.Settings().HomeDir();

    ComposeOpen open;
    compose::Draft draft;
    std::string original;
    {
        // The wait cursor, the scratch file and its sink live only in this block, so they are gone
        // before a message box or the compose window appears.
        WaitCursorScope wait;
        File scratch;
        if (!scratch.Open(owner.ScratchFilePath(), File::kWriteText)) {
            draft.status = compose::Draft::Status::Failed;
        } else {
            store::FileLineSink sink(scratch);
            const compose::DraftContext ctx = DraftContextOf(owner);
            switch (kind) {
                case Kind::Reply:
                case Kind::ReplyAll:
                    draft = compose::PrepareReply(store, m, kind == Kind::ReplyAll, ctx, sink);
                    break;
                case Kind::Forward:
                    draft = compose::PrepareForward(store, m, ctx, sink);
                    break;
                case Kind::ReEdit: {
                    draft = compose::PrepareReEdit(store, m, sink);
                    compose::OutboxHeader h;
                    // The header and the full text are both needed: the header fills the fields,
                    // and the text later identifies the original for removal. If either cannot be
                    // read, the draft becomes Failed and no window opens.
                    if (draft.status == compose::Draft::Status::Ready &&
                        (!compose::ReadOutboxHeader(store, m, h) ||
                         !store.MessageText(m, original)))
                        draft.status = compose::Draft::Status::Failed;
                    // The outbox's own reading of its subject: a UTF-8
                    // message keeps every character.
                    draft.subject = h.subject;
                    // When the draft is not Ready these values go unused, because the switch below
                    // returns before the window is opened.
                    open.preset.bcc = h.bcc;
                    open.preset.replyTo = h.replyTo;
                    open.preset.attachments = h.attachments;
                    open.preset.kanjiCode = h.kanjiCode;
                    open.preset.saveCopy = h.keepCopy;
                    open.preset.reEdit = true;
                    break;
                }
            }
        }
    }
    switch (draft.status) {
        case compose::Draft::Status::Nothing:
            return;
        case compose::Draft::Status::Refused:
            AppMessageBoxId(draft.message, MB_OK | MB_ICONEXCLAMATION);
            return;
        case compose::Draft::Status::Failed:
            AppMessageBoxId(res::kMsgFileOpenFailed, MB_OK | MB_ICONEXCLAMATION);
            return;
        case compose::Draft::Status::Ready:
            break;
    }
    // Done only for a Ready draft, so a refused or failed one changes no list line.
    PutBackListLine(frame, draft.replied);
    open.preset.to = draft.to;
    open.preset.cc = draft.cc;
    open.preset.subject = draft.subject;
    if (kind == Kind::ReEdit) {
        // The queued original leaves the outbox once the edited message has
        // been queued or sent, not before: closing the window loses nothing.
        open.delivered = [&frame, home, original] {
            OutboxViewPause pause(frame);
            if (compose::RemoveReEditedOriginal(home, original) == compose::OriginalRemoval::Failed)
                AppMessageBoxId(res::kMsgDeleteFailed, MB_OK | MB_ICONEXCLAMATION);
        };
    }
    ShowComposeWindow(frame, owner, std::move(open));
}

void EditTemplates(MainFrame& frame, MavoApp& owner) {
    compose::TemplateDialog dialog(owner.Templates(), &frame);
    if (qt::ExecModal(dialog) != QDialog::Accepted)
        return;
    owner.SaveTemplates();
}

}  // namespace

void RegisterReplyCommands(MainFrame& frame, MavoApp& owner,
                           std::map<unsigned, std::function<void()>>& handlers) {
    // The handlers keep references to the frame and the owner, so both must outlive the map's
    // entries.
    handlers[cmd::kReply] = [&frame, &owner] { Prepare(frame, owner, Kind::Reply); };
    handlers[cmd::kReplyAll] = [&frame, &owner] { Prepare(frame, owner, Kind::ReplyAll); };
    handlers[cmd::kForward] = [&frame, &owner] { Prepare(frame, owner, Kind::Forward); };
    handlers[cmd::kReEdit] = [&frame, &owner] { Prepare(frame, owner, Kind::ReEdit); };
    handlers[cmd::kTemplates] = [&frame, &owner] { EditTemplates(frame, owner); };
}

}  // namespace mavo
