// CMavoSend: the command table and the commands on the body text alone
// (files, clipboard, find and replace, line commands, font and colours).
#include <QApplication>
#include <QScrollBar>
#include <QTextBlock>
#include <cstdio>

#include "mavo3/compose/body_text.h"
#include "mavo3/compose/compose_window.h"
#include "mavo3/compose/find_dialog.h"
#include "mavo3/res/command_ids.h"
#include "mavo3/res/private_messages.h"
#include "mavo3/res/strings.h"
#include "mavo3/res/text_ids.h"
#include "platform/file.h"
#include "platform/qt/common_dialogs.h"
#include "platform/qt/text.h"
#include "platform/tempfile.h"
#include "platform/text_form.h"
#include "platform/ui.h"

namespace mavo::compose {
namespace {

// Appends the file's text to `out` as UTF-8 (a file of Shift_JIS
// converted), so that it joins the window's text in one form; false when it
// cannot be opened.
bool AppendFile(const std::string& path, File& out) {
    File in;
    if (!in.Open(path, File::kReadText))
        return false;
    out.Write(TextToUtf8(in.ReadAll()));
    return true;
}

}  // namespace

// Replaces the whole handler table, so handlers given with SetHandler must come after Create,
// which calls this. Commands of other windows, such as the address book and the recipients list,
// get no entry here.
void CMavoSend::RegisterHandlers() {
    // Makes a handler from an editor slot: the focus goes to the body first, since the command may
    // come from a menu while a header field has it.
    auto body = [this](void (QPlainTextEdit::*f)()) {
        return [this, f] {
            body_->setFocus();
            (body_->*f)();
        };
    };
    handlers_ = {
        {cmd::kSend, [this] { OnSend(); }},
        {cmd::kTransfer, [this] { OnTransfer(); }},
        {cmd::kAttach, [this] { OnAttach(); }},
        {cmd::kClose, [this] { close(); }},
        {cmd::kOpenFile, [this] { OnOpenFile(); }},
        {cmd::kReadAtCaret, [this] { OnReadAtCaret(); }},
        {cmd::kSaveAs, [this] { OnSaveAs(); }},
        {cmd::kUndo, body(&QPlainTextEdit::undo)},
        {cmd::kCut, [this] { body_->cut(); }},
        {cmd::kCopy,
         [this] {
             // Copy here also takes the text away, as the program always did.
             body_->copy();
             body_->textCursor().removeSelectedText();
         }},
        {cmd::kPaste, body(&QPlainTextEdit::paste)},
        {cmd::kClear, [this] { body_->textCursor().removeSelectedText(); }},
        {cmd::kSelectAll, body(&QPlainTextEdit::selectAll)},
        {cmd::kFont, [this] { OnFont(); }},
        {cmd::kSmallToolbar, [this] { SetToolbarType(0); }},
        {cmd::kLargeToolbar, [this] { SetToolbarType(1); }},
        {cmd::kFind, [this] { OnOpenFind(false); }},
        {cmd::kReplace, [this] { OnOpenFind(true); }},
        {cmd::kSearchUp, [this] { OnSearch(false); }},
        {cmd::kSearchDown, [this] { OnSearch(true); }},
        {cmd::kReplaceNext, [this] { OnReplaceNext(); }},
        {cmd::kReplaceAll, [this] { OnReplaceAll(); }},
        {cmd::kToTop,
         [this] {
             body_->moveCursor(QTextCursor::Start);
             body_->setFocus();
         }},
        {cmd::kToEnd,
         [this] {
             // Goes to the start of the last display line, not behind its last character; without
             // lines it goes to position 0.
             const auto lines = body_->DisplayLines();
             QTextCursor c = body_->textCursor();
             c.setPosition(lines.empty() ? 0 : lines.back().start);
             body_->setTextCursor(c);
             body_->setFocus();
         }},
        {cmd::kLineCopy, [this] { body_->DuplicateLine(); }},
        {cmd::kLineDelete, [this] { body_->DeleteLine(); }},
        {cmd::kDeleteLeft, [this] { body_->DeleteToLineStart(); }},
        {cmd::kDeleteRight, [this] { body_->DeleteToLineEnd(); }},
        {cmd::kSelectionToFind,
         [this] {
             const std::string sel = body_->SelectionInLine();
             if (!sel.empty())
                 find_.findText = sel;
         }},
    };
}

std::optional<std::string> CMavoSend::ChooseTextFile() {
    qt::CommonDialogs::FileRequest r;
    r.owner = Handle();
    r.title = res::String(res::kStrOpenTitle);
    r.filter = res::String(res::kStrAllFilesFilter);
    r.initialDir = host_.Settings().HomeDir();
    r.mustExist = true;
    return qt::Dialogs().OpenFile(r);
}

// Builds the new text in a temporary file, the host's template first and the chosen file after it,
// and loads that over the body as the last step. A file that cannot be opened therefore leaves the
// present text untouched.
void CMavoSend::OnOpenFile() {
    const std::optional<std::string> path = ChooseTextFile();
    if (!path)
        return;
    if (!body_->IsEmpty() && Ask(res::kMsgClearBody, MB_YESNO | MB_ICONQUESTION) == IDNO)
        return;
    TempFile temp("mavo");
    File out;
    if (!temp.Valid() || !out.Open(temp.Path(), File::kWriteText)) {
        Ask(res::kMsgTempFile, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    out.Write(TextToUtf8(host_.FileTemplate()));
    if (!AppendFile(*path, out)) {
        Ask(res::kMsgFileOpenFailed, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    out.Close();
    File in;
    if (!in.Open(temp.Path(), File::kReadText))
        return;
    WaitCursorScope wait;
    if (!body_->LoadBodyFromFile(in))
        Ask(res::kMsgLoadCut, MB_OK | MB_ICONEXCLAMATION);
}

void CMavoSend::OnReadAtCaret() {
    const std::optional<std::string> path = ChooseTextFile();
    if (!path)
        return;
    TempFile temp("mavo");
    File out;
    if (!temp.Valid() || !out.Open(temp.Path(), File::kWriteText)) {
        Ask(res::kMsgTempFile, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Drops the selection but keeps the position, which is remembered with the scroll value since
    // the load replaces the text.
    QTextCursor c = body_->textCursor();
    c.clearSelection();
    body_->setTextCursor(c);
    const bool hadText = !body_->IsEmpty();
    const int caret = c.position();
    const int firstVisible = body_->verticalScrollBar()->value();
    const std::vector<ComposeBodyEdit::Line> lines = body_->DisplayLines();
    const size_t caretLine = ComposeBodyEdit::LineOf(lines, caret);
    if (hadText) {
        for (size_t i = 0; i < caretLine; ++i) {
            out.Write(TextToUtf8(body_->LineText(lines[i], kDisplayLineLimit)));
            out.Write("\n");
        }
    }
    if (!AppendFile(*path, out)) {
        Ask(res::kMsgFileOpenFailed, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (hadText) {
        for (size_t i = caretLine; i < lines.size(); ++i) {
            out.Write(TextToUtf8(body_->LineText(lines[i], kDisplayLineLimit)));
            out.Write("\n");
        }
    }
    out.Close();
    File in;
    if (!in.Open(temp.Path(), File::kReadText))
        return;
    if (!body_->LoadBodyFromFile(in))
        Ask(res::kMsgLoadCut, MB_OK | MB_ICONEXCLAMATION);
    if (hadText) {
        body_->verticalScrollBar()->setValue(firstVisible);
        const auto now = body_->DisplayLines();
        QTextCursor back = body_->textCursor();
        // characterCount counts the closing paragraph mark, so the highest valid position is one
        // less: caret 120 in a text counted as 101 becomes 100. The caret then goes to the start
        // of the line that holds it.
        back.setPosition(now[ComposeBodyEdit::LineOf(
                                 now, std::min(caret, body_->document()->characterCount() - 1))]
                             .start);
        body_->setTextCursor(back);
    }
}

// Writes the body to the chosen file; if writing or closing fails, the file is removed, so that no
// half-written text is left.
void CMavoSend::OnSaveAs() {
    qt::CommonDialogs::FileRequest r;
    r.owner = Handle();
    r.filter = res::String(res::kStrTextFilter);
    r.initialDir = host_.Settings().HomeDir();
    const std::optional<std::string> chosen = qt::Dialogs().SaveFile(r);
    if (!chosen)
        return;
    std::string path = *chosen;
    // The dot is looked for from the last slash on, so one in a folder name does not count:
    // /home/a.b/memo has its slash at 9 and no dot after it and gets the extension, while memo.txt
    // is kept.
    const size_t slash = path.rfind('/');
    if (path.find('.', slash == std::string::npos ? 0 : slash) == std::string::npos)
        path += "." + res::String(res::kStrTextExtension);
    File out;
    if (!out.Open(path, File::kWriteText)) {
        Ask(res::kMsgFileOpenFailed, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    bool ok;
    {
        WaitCursorScope wait;
        ok = body_->WriteBodyLines(out);
        // Close comes first in the expression, so it runs even after a failed write.
        ok = out.Close() && ok;
    }
    if (!ok) {
        Ask(res::kMsgSaveFailed, MB_OK | MB_ICONEXCLAMATION);
        std::remove(ToFsName(path).c_str());
    }
}

// Asks for font, text colour and background in turn. Cancelling the font ends the command;
// cancelling the text colour skips the background question but still stores the font.
// ApplyBodyFont reads the settings, so it comes last.
void CMavoSend::OnFont() {
    qt::CommonDialogs::FontChoice now{host_.Settings().Get(StrSetting::EditerDispFontName),
                                      host_.Settings().Get(IntSetting::EditerDispFontSize)};
    const auto font = qt::Dialogs().ChooseFont(Handle(), now, true);
    if (!font)
        return;
    const Rgb f = host_.Settings().Get(ColorSetting::SendFore);
    const Rgb b = host_.Settings().Get(ColorSetting::SendBack);
    const auto fore = qt::Dialogs().ChooseColor(Handle(), f);
    const auto back = fore ? qt::Dialogs().ChooseColor(Handle(), b) : std::nullopt;
    if (fore)
        host_.Settings().Set(ColorSetting::SendFore, *fore);
    if (back)
        host_.Settings().Set(ColorSetting::SendBack, *back);
    host_.Settings().Set(StrSetting::EditerDispFontName, font->face);
    host_.Settings().Set(IntSetting::EditerDispFontSize, font->sizeTenths);
    ApplyBodyFont();
}

// Find and replace share one dialog at a time; dialogOpen blocks a second until OnFindReport hears
// of the closing.
void CMavoSend::OnOpenFind(bool replace) {
    if (find_.dialogOpen)
        return;
    const auto kind = replace ? FindSettings::Kind::Replace : FindSettings::Kind::Find;
    auto* d = new FindDialog(
        kind, find_,
        [this](bool closing, unsigned command) {
            OnFindReport(closing, findDialog_ && findDialog_->Kind() == FindSettings::Kind::Replace,
                         command);
        },
        this);
    find_.kind = kind;
    find_.dialogOpen = true;
    findDialog_ = d;
    d->show();
}

// Takes the dialog's values into find_ and posts the command to the window instead of running it
// here. It comes back through event() and ExecuteCommand after the dialog's callback has returned.
void CMavoSend::OnFindReport(bool closing, bool fromReplace, unsigned command) {
    if (closing) {
        find_.dialogOpen = false;
        body_->setFocus();
        return;
    }
    if (findDialog_)
        findDialog_->Store(find_);
    (void)fromReplace;
    PostToWindow(Handle(), kCommandMessage, command, 0);
}

// Beeps for an empty search text, which is not passed to the search at all, and for no match.
void CMavoSend::OnSearch(bool down) {
    body_->setFocus();
    if (find_.findText.empty() || !(down ? body_->SearchDown(find_.findText, find_.matchCase)
                                         : body_->SearchUp(find_.findText, find_.matchCase)))
        QApplication::beep();
}

void CMavoSend::OnReplaceNext() {
    body_->ReplaceSelection(find_.findText, find_.replaceText, find_.matchCase);
    OnSearch(true);
}

void CMavoSend::OnReplaceAll() {
    if (find_.findText.empty()) {
        QApplication::beep();
        return;
    }
    // Starts at the top wherever the caret was. The loop ends when SearchDown finds nothing more,
    // so the caret must stand behind the new text after ReplaceSelection: with a replaced by aa,
    // the replacement would otherwise be found again. The beep at the end comes with or without
    // matches.
    body_->moveCursor(QTextCursor::Start);
    while (body_->SearchDown(find_.findText, find_.matchCase))
        body_->ReplaceSelection(find_.findText, find_.replaceText, find_.matchCase);
    QApplication::beep();
}

}  // namespace mavo::compose
