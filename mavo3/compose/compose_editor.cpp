// CMavoSend: writing the body in an external editor. The window is created
// hidden, hands its prepared text to the editor in a file of its own, and
// shows itself with the edited text when the editor has ended (noticed
// through TASKHOOK, or confirmed by the user in the manual mode).
#include <QApplication>

#include "mavo3/compose/compose_window.h"
#include "mavo3/compose/editor_command.h"
#include "mavo3/res/command_ids.h"
#include "mavo3/res/private_messages.h"
#include "mavo3/res/strings.h"
#include "mavo3/res/text_ids.h"
#include "platform/encoding.h"
#include "platform/file.h"
#include "platform/qt/text.h"
#include "platform/ui.h"

namespace mavo::compose {
namespace {

// The box of the manual end check: no owner window, so that the editor's
// window can be used while it waits.
void ConfirmEditorEnd() {
    ShowMessageBox(nullptr, res::String(res::kMsgEditorEnd), Utf8ToSjis("Mavo3外部ｴﾃﾞｨﾀ"),
                   MB_OK | MB_ICONINFORMATION);
}

}  // namespace

void CMavoSend::OnEditorStart() {
    editor_ = std::make_unique<EditorSession>();
    std::string text;
    {
        File scratch;
        if (scratch.Open(host_.ScratchPath(), File::kReadBinary)) {
            char buffer[8192];
            size_t n;
            while ((n = scratch.Read(buffer, sizeof buffer)) > 0)
                text.append(buffer, n);
            scratch.Close();
            File empty;
            empty.Open(host_.ScratchPath(), File::kWriteText);
        } else {
            Ask(res::kMsgFileOpenFailed, MB_OK | MB_ICONEXCLAMATION);
        }
    }
    int code = 2;
    if (editor_->WriteFile(text)) {
        const EditorCommand command =
            ResolveEditorCommand(host_.Settings().Get(StrSetting::Editor), editor_->FilePath(),
                                 EditorEnvironment::FromProcess());
        const std::vector<std::string> argv = command.Arguments(editor_->FilePath());
        const bool automatic = host_.Settings().Get(IntSetting::EdtAutoChk) == 0;
        WaitCursorScope wait;
        code = argv.empty() ? 2
                            : editor_->Start(argv, automatic ? Handle() : nullptr, MSG_EDITOR_DONE);
        if (code >= 32 && automatic)
            return;  // TASKHOOK posts the end
    }
    if (code < 32) {
        AskText(EditorSession::StartFailedText(code), MB_OK | MB_ICONSTOP);
        editor_->Discard();
    } else {
        ConfirmEditorEnd();
    }
    PostToWindow(Handle(), MSG_EDITOR_DONE, 1, 0);
}

void CMavoSend::OnEditorDone(bool fromWatch) {
    if (!editorPending_)
        return;
    if (editor_) {
        if (fromWatch) {
            editor_->StopWatch();
            // An editor that passed the file to a running instance of itself
            // has returned at once: the user says when the editing is done.
            if (editor_->LooksHandedOff())
                ConfirmEditorEnd();
        }
        if (editor_->HasFile()) {
            File edited;
            if (edited.OpenFs(editor_->FilePath(), File::kReadText)) {
                if (!body_->LoadBodyFromFile(edited))
                    Ask(res::kMsgLoadCut, MB_OK | MB_ICONEXCLAMATION);
                edited.Close();
            }
            editor_->Discard();
        }
    }
    editorPending_ = false;
    ShowWindow();
    body_->setFocus();
    UpdateCommandUI();
}

}  // namespace mavo::compose
