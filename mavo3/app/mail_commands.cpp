// The "ﾒｰﾙ" and "添付ﾌｧｲﾙ" commands and the body pane's pop-up commands.
// The rules live in mavo3/store (mail_operations, safe_file_name) and
// mavo3/reader (attachments, body_links); this file wires them to the
// windows, dialogs and message boxes.
#include "mavo3/app/mail_commands.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <memory>
#include <optional>
#include <vector>

#include "mavo3/app/attachment_dialog.h"
#include "mavo3/app/folder_name_dialog.h"
#include "mavo3/app/folder_pane.h"
#include "mavo3/app/html_view_files.h"
#include "mavo3/app/main_frame.h"
#include "mavo3/app/message_box.h"
#include "mavo3/app/program_launch.h"
#include "mavo3/app/reader_panes.h"
#include "mavo3/app/store_notices.h"
#include "mavo3/compose/message_templates.h"
#include "mavo3/prefs/display_prefs.h"
#include "mavo3/reader/attachments.h"
#include "mavo3/reader/body_links.h"
#include "mavo3/reader/cm_body_view.h"
#include "mavo3/reader/cm_list_view.h"
#include "mavo3/reader/list_order.h"
#include "mavo3/reader/mail_reader.h"
#include "mavo3/res/command_ids.h"
#include "mavo3/res/private_messages.h"
#include "mavo3/res/strings.h"
#include "mavo3/res/text_ids.h"
#include "mavo3/store/folder_tree.h"
#include "mavo3/store/header_reader.h"
#include "mavo3/store/list_entry.h"
#include "mavo3/store/mail_operations.h"
#include "mavo3/store/mail_store.h"
#include "mavo3/store/message_text.h"
#include "mavo3/store/quote_prefix.h"
#include "mavo3/store/safe_file_name.h"
#include "mavo3/store/store_messages.h"
#include "platform/encoding.h"
#include "platform/file.h"
#include "platform/qt/common_dialogs.h"
#include "platform/qt/text.h"
#include "platform/tempfile.h"

namespace mavo {
namespace {

// Counted in UTF-16 units from the start of a body line, not from the start of the selection:
// whatever is selected beyond it is cut off.
constexpr size_t kSelectedLineLimit = 256;
// Counted in bytes of the proposed attachment name.
constexpr int kProposedNameLimit = 255;

// The hooks live in function-local statics, created at first use, so they can be set at any point
// of start-up. Until one is set it is empty, and the commands that need it do nothing.
NewMessageToAddressHook& NewMessageHook() {
    static NewMessageToAddressHook hook;
    return hook;
}
AddToAddressBookHook& AddressBookHook() {
    static AddToAddressBookHook hook;
    return hook;
}

void StartNewMessageTo(const std::string& address) {
    if (NewMessageHook())
        NewMessageHook()(address);
}

// Removes the file when it goes out of scope.
struct TempFileGuard {
    // An empty path means there is no file to remove, as when no temporary name could be made. The
    // guard should have one owner: a copy would remove the file as soon as the first of the two
    // ends.
    std::string path;
    ~TempFileGuard() {
        if (!path.empty())
            RemoveFile(path);
    }
};

// The commands behind the menu handlers. Each one asks the frame for the current folder and list
// when it runs, so nothing about the selected message is remembered between commands. The frame is
// held by reference and must outlive the handlers.
class MailCommands {
  public:
    explicit MailCommands(MainFrame& f) : frame_(f) {}

    void Delete();
    void EmptyTrash();
    void MoveToBoxTarget();
    void MoveToSendMenu(unsigned id);
    void MoveToNewFolder();
    void SaveAs();
    void Append();
    void Copy();
    void QuotedCopy();
    void OpenUrl();
    void OpenHtml();
    void MailToSelection();
    void AddToAddressBook();
    void Extract();
    void DeleteAttachment();

  private:
    ReaderPanes& Panes() { return frame_.Panes(); }
    store::MailStore& Store() { return frame_.CurrentFolder(); }
    // Turns the caret's line in the list into a message number; the commands take a negative
    // result as no message and return.
    int32_t CaretMessage() { return Store().MessageAt(Panes().List().Caret()); }
    // Removes the messages of the selected lines (or of the caret line) with
    // `op`, then the lines; posts MSG_LIST_LOADED. False when `op` failed.
    bool RemoveSelected(const std::function<bool(const std::vector<int32_t>&)>& op,
                        bool reloadFolders);
    void WriteBody(bool append);
    // The text of a selection within one line (removed afterwards); "" for
    // none or one over several lines.
    std::string SelectedLineText();
    // Starts the browser with `target` (Shift_JIS, or already a file-system
    // name with `fsTarget`).
    void LaunchBrowser(const std::string& target, bool fsTarget = false);
    std::string AttachmentTags();
    // The attachment the user means among `tags` (not empty): the only one,
    // or the one picked from the list of several; nothing when the list was
    // cancelled.
    std::optional<size_t> ChooseAttachment(const std::vector<AttachmentTagFields>& tags);

    MainFrame& frame_;
    // Kept with the commands rather than inside OpenHtml, because the browser may read the page
    // well after that call has returned.
    HtmlViewFiles htmlFiles_;
};

bool MailCommands::RemoveSelected(const std::function<bool(const std::vector<int32_t>&)>& op,
                                  bool reloadFolders) {
    CMListView& list = Panes().List();
    std::vector<int32_t> positions = list.SelectedPositions();
    const int caret = list.Caret();
    // With no line or just one selected, the command acts on the caret line; only two or more
    // lines count as a selection.
    const bool single = positions.size() <= 1;
    if (single)
        positions = {caret};
    // Without a valid line there is nothing to do. This returns true so that the caller shows no
    // failure message.
    if (positions.empty() || positions.front() < 0)
        return true;
    // The message numbers are gathered before anything is removed, because op changes the store
    // that maps positions to messages.
    std::vector<int32_t> messages;
    for (int32_t pos : positions)
        messages.push_back(Store().MessageAt(pos));
    // Compared again after a failure, to tell an attempt that left the store as it was from one
    // during which its contents changed and the list became stale.
    const uint64_t changes = Store().Changes();
    const bool ok = op(messages);
    if (!ok) {
        // The store took up another program's change: the list shows what
        // was, so it is filled again from what is.
        if (Store().Changes() != changes && Store().IsOpen()) {
            const int folder = frame_.FolderPane()->Selected();
            frame_.CloseCurrentFolder();
            PostToWindow(frame_.Handle(), MSG_OPEN_FOLDER, static_cast<uintptr_t>(folder), -1);
        }
        return false;
    }
    // Removal runs from the last line to the first, so the positions still to come do not shift:
    // with 2, 5 and 7 selected, removing 7 leaves 2 and 5 valid. This relies on the positions
    // being in ascending order.
    for (auto it = positions.rbegin(); it != positions.rend(); ++it)
        list.RemoveLine(*it);
    if (reloadFolders)
        PostToWindow(frame_.Handle(), MSG_RELOAD_FOLDERS, 0, 0);
    // The walk over a selection ends where its last line was, less the
    // lines removed before it.
    const int last = single ? caret : positions.back() - static_cast<int>(positions.size() - 1);
    if (!single)
        list.DeselectAll();
    // The count is read after the lines are gone, so the new position is worked out against the
    // shortened list.
    PostToWindow(frame_.Handle(), MSG_LIST_LOADED,
                 PositionToParam(store::PositionAfterRemoval(last, list.Count())), 0);
    return true;
}

void MailCommands::Delete() {
    if (Store().Count() == 0)
        return;
    WaitCursorScope wait;
    if (!RemoveSelected([this](const auto& m) { return store::DeleteToTrash(Store(), m); }, false))
        ShowStoreFailure(res::kMsgDeleteFailed, Store());
}

void MailCommands::EmptyTrash() {
    if (AppMessageBoxId(res::kMsgEmptyTrashAsk, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const std::string& trash = store::SystemFolderName(store::kTrash);
    // When the trash is the open folder it has to be closed before it is emptied, and is selected
    // and opened again afterwards. The names are compared without regard to case. The value of
    // selected matters only in this case.
    const bool wasOpen = Store().IsOpen() && SjisEqualNoCase(Store().FolderName(), trash);
    int selected = -1;
    if (wasOpen) {
        selected = frame_.FolderPane()->Selected();
        frame_.CloseCurrentFolder();
    }
    {
        WaitCursorScope wait;
        store::EmptyTrash(store::HomeLayout(frame_.Settings().HomeDir()));
    }
    if (wasOpen) {
        frame_.FolderPane()->Select(selected);
        PostToWindow(frame_.Handle(), MSG_OPEN_FOLDER, static_cast<uintptr_t>(selected), -1);
    }
}

void MailCommands::MoveToBoxTarget() {
    const std::string target = qt::FromQ(frame_.FolderBox()->currentText());
    // Every result but Ok shows its own message and ends the command, so no message is touched
    // unless the target has passed the check.
    switch (store::CheckMoveTarget(target, Store().FolderName(), &Store().Layout())) {
        case store::MoveTarget::Empty:
            AppMessageBoxId(res::kMsgNoTarget, MB_OK);
            return;
        case store::MoveTarget::TooLong: {
            AppMessageBox(res::ReplaceFirst(res::String(res::kMsgTargetNameLength), "%d",
                                            std::to_string(store::kMaxFolderNameBytes)),
                          MB_OK);
            return;
        }
        case store::MoveTarget::Outbox:
            AppMessageBoxId(res::kMsgTargetOutbox, MB_OK);
            return;
        case store::MoveTarget::OpenFolder:
            AppMessageBoxId(res::kMsgTargetOpen, MB_OK);
            return;
        case store::MoveTarget::BadName:
            AppMessageBox(store::BadNameText(), MB_OK);
            return;
        case store::MoveTarget::Ok:
            break;
    }
    WaitCursorScope wait;
    // The lambda is called at once inside RemoveSelected, so capturing the target by reference is
    // fine. The last argument asks for the folder list to be reloaded after the move.
    if (!RemoveSelected([&](const auto& m) { return store::MoveMessages(Store(), m, target); },
                        true))
        ShowStoreFailure(res::kMsgSaveFailed, Store());
}

void MailCommands::MoveToSendMenu(unsigned id) {
    const std::string name = frame_.FolderNameAt(store::FolderSendPosition(static_cast<int>(id)));
    if (name.empty())
        return;
    QComboBox* box = frame_.FolderBox();
    // MoveToBoxTarget reads its target from the folder box, so the name is put there for the call
    // and the user's own text is restored afterwards. In this way the menu goes through the same
    // target checks as the box.
    const QString kept = box->currentText();
    box->setCurrentText(qt::ToQ(name));
    MoveToBoxTarget();
    box->setCurrentText(kept);
}

void MailCommands::MoveToNewFolder() {
    std::optional<std::string> name = FolderNameDialog::Run(&frame_);
    if (!name)
        return;
    if (name->empty()) {
        AppMessageBoxId(res::kMsgFolderNameEmpty, MB_OK);
        return;
    }
    // Names already in the folder pane are refused here with a message of their own; any failure
    // of the creation itself is reported as a failed save.
    if (frame_.FolderPane()->Find(*name) >= 0) {
        AppMessageBox(store::ExistsText(*name), MB_OK);
        return;
    }
    const store::HomeLayout layout(frame_.Settings().HomeDir());
    store::FolderList list;
    list.Reload(layout);
    if (store::CreateFolder(layout, list, *name) != store::FolderResult::Ok) {
        AppMessageBoxId(res::kMsgSaveFailed, MB_OK);
        return;
    }
    frame_.ReloadFolders();
    // The box is borrowed as in MoveToSendMenu. The new folder stays even when the move that
    // follows is refused or fails.
    QComboBox* box = frame_.FolderBox();
    const QString kept = box->currentText();
    box->setCurrentText(qt::ToQ(*name));
    MoveToBoxTarget();
    box->setCurrentText(kept);
}

void MailCommands::WriteBody(bool append) {
    const int32_t m = CaretMessage();
    if (m < 0)
        return;
    // Both commands share this request. Appending uses the open dialog and demands an existing
    // file, saving uses the save dialog.
    qt::CommonDialogs::FileRequest r;
    r.owner = frame_.Handle();
    r.filter = res::String(res::kStrTextFilter);
    r.initialDir = frame_.Settings().HomeDir();
    std::optional<std::string> path;
    if (append) {
        r.title = res::String(res::kStrAppendTitle);
        r.mustExist = true;
        path = qt::Dialogs().OpenFile(r);
    } else {
        path = qt::Dialogs().SaveFile(r);
    }
    if (!path || path->empty())
        return;
    // The default extension when the name has none.
    const size_t slash = path->rfind('/');
    // Only the part after the last slash is searched for a dot: "/home/a.b/mail" gets the
    // extension, "/home/a.b/mail.old" keeps its name.
    if (path->find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos)
        *path += "." + res::String(res::kStrTextExtension);
    WaitCursorScope wait;
    bool openFailed = false;
    if (!store::WriteBodyToFile(Store(), m, *path, append, &openFailed) && openFailed)
        AppMessageBoxId(res::kMsgFileOpenFailed, MB_OK);
}

void MailCommands::SaveAs() {
    WriteBody(false);
}

void MailCommands::Append() {
    WriteBody(true);
}

void MailCommands::Copy() {
    if (Store().Count() == 0)
        return;
    QPlainTextEdit& body = Panes().BodyView();
    body.copy();
    // textCursor returns a copy, so clearing the selection shows in the pane only once the cursor
    // is set back.
    QTextCursor c = body.textCursor();
    c.clearSelection();
    body.setTextCursor(c);
}

void MailCommands::QuotedCopy() {
    QPlainTextEdit& body = Panes().BodyView();
    QTextCursor c = body.textCursor();
    if (!c.hasSelection())
        return;
    const compose::MessageTemplates& templates = frame_.Owner().Templates();
    // The prefix is made from the message at the list's caret and the template settings, once for
    // all the quoted lines.
    const std::string prefix = store::QuotePrefixFor(Store(), CaretMessage(), templates.quoteString,
                                                     templates.nameInQuotePrefix);
    const int s = c.selectionStart();
    const int e = c.selectionEnd();
    QTextDocument* doc = body.document();
    std::vector<std::string> parts;
    try {
        // Each text block is one line of the body, and the selection is cut to it. With a
        // selection from 103 to 130 over lines starting at 100 and 120, the first line gives its
        // text from offset 3 to its end and the second its offsets 0 to 10.
        for (QTextBlock b = doc->findBlock(s); b.isValid() && b.position() <= e; b = b.next()) {
            QString text = b.text().left(static_cast<int>(kSelectedLineLimit));
            const int from = std::max(0, s - b.position());
            const int to = std::min<int>(static_cast<int>(text.size()), e - b.position());
            // UTF-8 all the way to the clipboard: every character shown is copied.
            parts.push_back((from < to ? text.mid(from, to - from) : QString()).toStdString());
            // The block holding the end is the last one. A selection that ends exactly at the
            // start of a line therefore adds an empty part for that line.
            if (b.contains(e))
                break;
        }
    } catch (const std::bad_alloc&) {
        AppMessageBoxId(res::kMsgNoMemory, MB_OK);
        return;
    }
    // The parts are already UTF-8, so the Shift_JIS prefix is converted before they are joined.
    if (QClipboard* clip = QApplication::clipboard())
        clip->setText(QString::fromStdString(QuotedCopyText(parts, SjisToUtf8(prefix))));
    c.clearSelection();
    body.setTextCursor(c);
}

std::string MailCommands::SelectedLineText() {
    QPlainTextEdit& body = Panes().BodyView();
    QTextCursor c = body.textCursor();
    if (!c.hasSelection())
        return {};
    const QTextBlock b = body.document()->findBlock(c.selectionStart());
    // A block's length counts its separator, so a line of 10 characters at position 40 has length
    // 11: an end at 50 is still on this line, one at 51 is on the next. In the latter case the
    // selection stays as it was.
    if (!b.contains(c.selectionEnd()) && c.selectionEnd() != b.position() + b.length() - 1)
        return {};
    const QString line = b.text().left(static_cast<int>(kSelectedLineLimit));
    const int from = c.selectionStart() - b.position();
    // The offsets refer to the shortened line, so a selection that begins beyond the limit gives
    // an empty text.
    const QString part = line.mid(from, c.selectionEnd() - c.selectionStart());
    c.clearSelection();
    body.setTextCursor(c);
    return qt::FromQ(part);
}

void MailCommands::LaunchBrowser(const std::string& target, bool fsTarget) {
    const std::string browser = prefs::BrowserPath(frame_.Settings().profile());
    WaitCursorScope wait;
    // Programs take UTF-8 arguments; bytes that are not Shift_JIS pass as they are.
    const std::vector<std::string> argv =
        BrowserCommand(ToFsName(browser), fsTarget ? target : ToFsName(target));
    if (StartProgram(argv))
        return;
    // Without a browser of the user's, the desktop's opener stood in.
    if (browser.empty())
        AppMessageBoxId(res::kMsgNoBrowser, MB_OK);
    else
        AppMessageBoxId(res::kMsgBrowserFailed, MB_OK | MB_ICONSTOP);
}

void MailCommands::OpenUrl() {
    // The selection decides what happens: an address to browse, a new message, or, for any other
    // result, nothing.
    const UrlChoice c = ChooseUrlAction(SelectedLineText());
    if (c.action == UrlChoice::Browser)
        LaunchBrowser(c.text);
    else if (c.action == UrlChoice::NewMessage)
        StartNewMessageTo(c.text);
}

void MailCommands::OpenHtml() {
    // Takes the message the reader is showing, not the one at the list's caret as the saving and
    // attachment commands do.
    const int32_t m = Panes().Reader().Shown().Message(Store());
    store::StoredMessage message;
    if (m < 0 || !store::ReadStoredMessage(Store(), m, message))
        return;
    const std::optional<std::string> html = store::HtmlFormUtf8(message);
    if (!html)
        return;
    // The browser reads a private copy; what it then fetches from the net
    // (remote images and the like) is for its own settings to allow or block.
    const std::string path = htmlFiles_.Write(*html);
    if (path.empty()) {
        AppMessageBoxId(res::kMsgTempFile, MB_OK);
        return;
    }
    // The path is already a file-system name, so it is passed on as such and not converted from
    // Shift_JIS.
    LaunchBrowser(path, true);
}

void MailCommands::MailToSelection() {
    if (std::optional<std::string> address = AddressOfSelection(SelectedLineText()))
        StartNewMessageTo(*address);
}

void MailCommands::AddToAddressBook() {
    const int32_t m = CaretMessage();
    if (m < 0)
        return;
    const std::string candidates = store::AddressCandidates(Store(), m);
    if (candidates.empty()) {
        AppMessageBoxId(res::kMsgNoAddress, MB_OK);
        return;
    }
    if (AddressBookHook())
        AddressBookHook()(candidates);
}

std::string MailCommands::AttachmentTags() {
    return Panes().Reader().Shown().AttachmentTags(Store());
}

std::optional<size_t> MailCommands::ChooseAttachment(const std::vector<AttachmentTagFields>& tags) {
    if (tags.size() == 1)
        return 0;
    // The names are built in the order of the tags, so the index that the dialog returns is also
    // the index into tags.
    std::vector<std::string> names;
    for (size_t k = 0; k < tags.size(); ++k)
        names.push_back(AttachmentListName(tags[k], static_cast<int>(k)));
    const std::optional<int> chosen = AttachmentDialog::Run(&frame_, names);
    if (!chosen)
        return std::nullopt;
    return static_cast<size_t>(*chosen);
}

// Works out the name, encoding and range of the attachment's data, then asks for a destination,
// copies the encoded lines to a temporary file and decodes that into the chosen file. The range
// comes from the body offset for a single-part binary message, from a tag when the reader lists
// attachments, and otherwise from a scan for the first attachment.
void MailCommands::Extract() {
    const int32_t m = CaretMessage();
    if (m < 0)
        return;
    store::MailStore& st = Store();
    const std::vector<AttachmentTagFields> tags = ParseAttachmentTags(AttachmentTags());
    // Mail read by its MIME structure may list attachments under any
    // multipart (alternative, related) and keeps its tags' places.
    const int kind = tags.empty() ? store::Classify(st, m) : store::kKindMultipart;
    if (kind == store::kKindPlain) {
        AppMessageBoxId(res::kMsgNotBinary, MB_OK);
        return;
    }
    if (st.FolderName() == store::SystemFolderName(store::kOutbox)) {
        AppMessageBoxId(res::kMsgOutboxExtract, MB_OK);
        return;
    }
    std::string name;
    // These defaults mean not found: an unsupported encoding and no start. An until of -1 means
    // that the end is not known as an offset.
    int encoding = kEncodingUnsupported;
    int64_t from = -1;
    int64_t until = -1;
    std::string boundary;
    if (kind == store::kKindBase64 || kind == store::kKindUuencode) {
        name = store::BinaryAttachmentName(st, m);
        encoding = kind == store::kKindBase64 ? kEncodingBase64 : kEncodingUu;
        from = BodyOffset(st, m);
    } else if (!tags.empty()) {
        const std::optional<size_t> chosen = ChooseAttachment(tags);
        if (!chosen)
            return;
        // The tag supplies the name, the encoding and the start. The end comes from the part's
        // span when that can be found; if not, until stays -1 and the message's boundary is used
        // instead.
        const AttachmentTagFields& t = tags[*chosen];
        name = t.name;
        encoding = t.type;
        from = t.pos;
        // The part ends where the MIME structure says, whatever boundary
        // (an inner one, one written without quotes) follows it.
        if (const std::optional<PartSpan> span = FindTaggedPart(st, m, t))
            until = span->dataEnd;
        else
            boundary = store::Boundary(st, m);
    } else {
        // Without tags only the first attachment can be reached, by scanning the message itself
        // for the boundary.
        boundary = store::Boundary(st, m);
        FirstAttachment first;
        {
            WaitCursorScope wait;
            first = ScanFirstAttachment(st, m, boundary);
        }
        name = first.name;
        encoding = first.found ? first.encoding : kEncodingUnsupported;
        from = first.dataPos;
    }
    // Base64 and uuencoded data are accepted with or without a known end. Quoted-printable and
    // unencoded parts are accepted only when until is set, so the same part without a span is
    // reported as unsupported.
    const bool supported =
        encoding == kEncodingBase64 || encoding == kEncodingUu ||
        ((encoding == kEncodingQuotedPrintable || encoding == kEncodingAsStored) && until >= 0);
    if (!supported) {
        AppMessageBoxId(res::kMsgUnsupported, MB_OK);
        return;
    }
    const std::string decodeDir = st.Layout().DecodeDir();
    // Created before the dialog is shown, because the dialog starts in this folder.
    MakeDirectory(decodeDir);
    qt::CommonDialogs::FileRequest r;
    r.owner = frame_.Handle();
    r.title = res::String(res::kStrExtractTitle);
    r.filter = res::String(res::kStrAllFilesFilter);
    r.initialDir = decodeDir;
    // The name comes from the mail: only a plain name inside the folder the
    // user picks is proposed.
    r.initialName = store::SafeAttachmentName(name).substr(0, kProposedNameLimit);
    std::optional<std::string> out = qt::Dialogs().SaveFile(r);
    if (!out || out->empty())
        return;
    // Made only after the user has chosen a destination, so a cancelled dialog leaves no temporary
    // file. The guard removes it on every way out from here.
    TempFileGuard temp{CreateTempFileName("mavo")};
    if (temp.path.empty()) {
        AppMessageBoxId(res::kMsgTempFile, MB_OK);
        return;
    }
    bool decoded = false;
    {
        WaitCursorScope wait;
        // Decoding starts only when the encoded lines were copied completely; the file in between
        // holds them still encoded.
        decoded = CopyEncodedLines(st, from, boundary, temp.path, until) &&
                  DecodeAttachmentFile(frame_.Handle(), temp.path, *out, encoding);
    }
    if (!decoded)
        return;
    // The question whether to open the file is asked only when some program is associated with it,
    // and nothing is started without a yes.
    const std::optional<std::vector<std::string>> app = AssociatedCommand(ToFsName(*out));
    if (!app)
        return;
    if (AppMessageBoxId(res::kMsgOpenAsk, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (!StartProgram(*app, ToFsName(decodeDir)))
        AppMessageBoxId(res::kMsgAppFailed, MB_OK | MB_ICONSTOP);
}

// Replaces the message by a copy without the chosen part, or deletes the message when no separate
// part can be cut out. The copy is built in memory, written to a temporary file and appended to
// the folder; then the old message is deleted and the list is filled again.
void MailCommands::DeleteAttachment() {
    const int32_t m = CaretMessage();
    if (m < 0)
        return;
    store::MailStore& st = Store();
    const std::vector<AttachmentTagFields> tags = ParseAttachmentTags(AttachmentTags());
    const int kind = tags.empty() ? store::Classify(st, m) : store::kKindMultipart;
    const std::string boundary = kind == store::kKindMultipart ? store::Boundary(st, m) : "";
    // Stays -1 when no separate part is found, which leads to the deletion of the whole message
    // below.
    int64_t partStart = -1;
    std::optional<PartSpan> span;
    if (!tags.empty()) {
        const std::optional<size_t> chosen = ChooseAttachment(tags);
        if (!chosen)
            return;
        partStart = tags[*chosen].start;
        span = FindTaggedPart(st, m, tags[*chosen]);
    } else if (kind == store::kKindMultipart) {
        partStart = ScanFirstAttachment(st, m, boundary).start;
    }
    // A part that spans the whole message leaves nothing behind when cut, so it is treated like a
    // single-part message.
    if (span && span->wholeMessage)
        partStart = -1;
    if (partStart < 0) {
        // A single-part binary message: the file is the whole message.
        if (AppMessageBox(res::Sjis("ﾊﾞｲﾅﾘﾒｰﾙのためﾒｰﾙ本体を削除します。\nよろしいですか。"),
                          MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        WaitCursorScope wait;
        // Deletes straight from the folder, whereas the ordinary delete command goes through
        // DeleteToTrash.
        if (!RemoveSelected([&](const auto& msgs) { return st.DeleteMany(msgs); }, false))
            ShowStoreFailure(res::kMsgDeleteFailed, st);
        return;
    }
    if (AppMessageBox(res::Sjis("添付ﾌｧｲﾙを削除します。\nよろしいですか。"),
                      MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    TempFileGuard temp{CreateTempFileName("mavo")};
    if (temp.path.empty()) {
        AppMessageBoxId(res::kMsgTempFile, MB_OK);
        return;
    }
    WaitCursorScope wait;
    std::string text;
    // A known span is cut out by its offsets; otherwise the part is found by its start and the
    // boundary.
    const bool built = span ? MessageWithoutSpan(st, m, *span, text)
                            : MessageWithoutPart(st, m, boundary, partStart, text);
    if (!built || !WriteFileAtomic(temp.path, text)) {
        AppMessageBoxId(res::kMsgDeleteFailed, MB_OK);
        return;
    }
    // The rewritten message is added before the old one goes, so that a
    // crash in between leaves both rather than neither.
    if (!st.AppendSpool(temp.path)) {
        AppMessageBoxId(res::kMsgDeleteFailed, MB_OK);
        return;
    }
    // If the old message cannot be deleted, the copy just appended, which is the last message, is
    // taken out again so that the folder does not keep both.
    if (!st.Delete(m)) {
        st.Delete(st.Count() - 1);
        AppMessageBoxId(res::kMsgDeleteFailed, MB_OK);
        return;
    }
    // The list again in the current order, the rewritten message (now the
    // newest arrival) selected.
    const int32_t rewritten = st.Count() - 1;
    // The keys are rebuilt and sorted before the list is filled, since both the lines and the
    // final PositionOf depend on the current order.
    st.BuildListKeys();
    if (store::ListKeyTable* keys = st.ListKeys())
        SortListKeys(*keys, frame_.Settings().Get(IntSetting::MailSortType));
    Panes().List().Fill(st.Count(), [&st](int32_t position) { return st.ListLine(position); });
    PostToWindow(frame_.Handle(), MSG_LIST_LOADED, PositionToParam(st.PositionOf(rewritten)), 0);
}

// A double click in the body selects the blank-free run under the pointer
// (a whole URL, as the desktop's edit control did) and opens it.
class BodyDoubleClick : public QObject {
  public:
    // The body is the parent, so Qt deletes this filter together with it.
    BodyDoubleClick(MainFrame& frame, QPlainTextEdit& body)
        : QObject(&body), frame_(frame), body_(body) {}

    bool eventFilter(QObject*, QEvent* e) override {
        // Queued so that it runs after the edit control has handled the double click and made its
        // own selection, which is the starting point for the wider one. The event itself is passed
        // on.
        if (e->type() == QEvent::MouseButtonDblClick)
            QMetaObject::invokeMethod(
                this, [this] { SelectRunAndOpen(); }, Qt::QueuedConnection);
        return false;
    }

  private:
    void SelectRunAndOpen() {
        QTextCursor c = body_.textCursor();
        const QTextBlock b = c.block();
        const QString text = b.text();
        auto blank = [&](int k) { return text[k].isSpace(); };
        int from = c.selectionStart() - b.position();
        int to = c.selectionEnd() - b.position();
        // Leaves when nothing is selected or when the selection is not contained in the cursor's
        // line; the loops below index the line's text and need valid offsets.
        if (from < 0 || to > text.size() || from >= to)
            return;
        // In "see abc.def/g now" with "def" selected, offsets 8 to 11 grow to 4 to 13, which is
        // "abc.def/g".
        while (from > 0 && !blank(from - 1))
            --from;
        while (to < text.size() && !blank(to))
            ++to;
        c.setPosition(b.position() + from);
        c.setPosition(b.position() + to, QTextCursor::KeepAnchor);
        // Must come before the command, because OpenUrl reads the text back from the pane's
        // selection.
        body_.setTextCursor(c);
        frame_.ExecuteCommand(cmd::kOpenUrl);
    }

    MainFrame& frame_;
    QPlainTextEdit& body_;
};

}  // namespace

// Replaces any hook set before; an empty one switches the command off again.
void SetNewMessageToAddressHook(NewMessageToAddressHook hook) {
    NewMessageHook() = std::move(hook);
}

void SetAddToAddressBookHook(AddToAddressBookHook hook) {
    AddressBookHook() = std::move(hook);
}

void RegisterMailCommands(MainFrame& frame, std::map<unsigned, std::function<void()>>& handlers) {
    // The handlers share this one object, and it lives until the last of them is gone.
    auto c = std::make_shared<MailCommands>(frame);
    handlers[cmd::kDeleteMail] = [c] { c->Delete(); };
    handlers[cmd::kEmptyTrash] = [c] { c->EmptyTrash(); };
    handlers[cmd::kSaveToFolder] = [c] { c->MoveToBoxTarget(); };
    // The id is captured by value, so each handler keeps the number of its own menu item.
    for (unsigned id = cmd::kSendToFirst; id <= cmd::kSendToLast; ++id)
        handlers[id] = [c, id] { c->MoveToSendMenu(id); };
    handlers[cmd::kSendToNewFolder] = [c] { c->MoveToNewFolder(); };
    handlers[cmd::kSaveAs] = [c] { c->SaveAs(); };
    handlers[cmd::kAppendSave] = [c] { c->Append(); };
    handlers[cmd::kCopy] = [c] { c->Copy(); };
    handlers[cmd::kQuoteCopy] = [c] { c->QuotedCopy(); };
    handlers[cmd::kOpenUrl] = [c] { c->OpenUrl(); };
    handlers[cmd::kOpenHtml] = [c] { c->OpenHtml(); };
    handlers[cmd::kMailToSelection] = [c] { c->MailToSelection(); };
    handlers[cmd::kAddToAddressBook] = [c] { c->AddToAddressBook(); };
    handlers[cmd::kExtract] = [c] { c->Extract(); };
    handlers[cmd::kExtractDelete] = [c] { c->DeleteAttachment(); };
    CMBodyView& body = frame.Panes().BodyView();
    // Mouse events of a scrolling text pane arrive at its viewport, so a filter on the pane itself
    // would miss the double click.
    body.viewport()->installEventFilter(new BodyDoubleClick(frame, body));
}

}  // namespace mavo
