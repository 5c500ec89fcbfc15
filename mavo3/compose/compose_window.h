// CMavoSend: the compose window. Toolbar, header bar, body editor and
// status bar; sends a message at once over MAILNET when connected, hands it
// to the outbox otherwise, and offers the text commands on its body. At
// most one exists; the application keeps the pointer.
#pragma once

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QToolBar>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "mavo3/compose/compose_body_edit.h"
#include "mavo3/compose/compose_header_bar.h"
#include "mavo3/compose/compose_host.h"
#include "mavo3/compose/editor_session.h"
#include "mavo3/compose/outgoing_mail.h"
#include "mavo3/compose/text_find.h"
#include "platform/types.h"

namespace mavo::compose {

class FindDialog;

// What the creator presets before the window is shown.
struct ComposePreset {
    std::string to, cc, subject, bcc, replyTo;
    std::string attachments;  // paths separated by ","
    bool listMode = false;
    bool reEdit = false;
    // Re-edit mode only: the options of the queued message.
    bool saveCopy = false;
    int kanjiCode = 1;
};

class CMavoSend : public QMainWindow {
    Q_OBJECT
  public:
    CMavoSend(ComposeHost& host, ComposePreset preset, QWidget* parent = nullptr);
    ~CMavoSend() override;

    // Builds the bars and the body, fills the options and loads the draft
    // from the scratch file. False when the window could not be made.
    bool Create();
    // Shows, raises and focuses the window.
    void ShowWindow();

    MAVO_HWND Handle() const;
    ComposeHeaderBar* HeaderBar() const { return header_; }
    ComposeBodyEdit* Body() const { return body_; }
    QToolBar* Toolbar() const { return toolbar_; }
    QLabel* StatusPane() const { return status_; }
    QLabel* Indicator() const { return indicator_; }
    QAction* Action(unsigned id) const;
    bool ListMode() const { return preset_.listMode; }
    bool Sending() const { return sending_; }
    bool Sent() const { return sent_; }
    // The application closes the window at exit without the question.
    void CloseByProgram();

    // Handlers of commands that open other windows (address book, recipients
    // list, key table, version box), given by the program.
    void SetHandler(unsigned id, std::function<void()> handler);
    // Runs a command when its rule allows it now.
    void ExecuteCommand(unsigned id);
    bool CommandEnabled(unsigned id) const;
    // Enabled and check states of every command.
    void UpdateCommandUI();

    // Appends to a header field (the insert messages 0x510 to 0x513); false
    // and the field's message when it is already over its limit.
    bool InsertAddress(HeaderField f, const std::string& text);
    // The field check of send and transfer; false after its message.
    bool CheckFields();

    FindSettings& Find() { return find_; }
    // Find and replace dialog reports.
    void OnFindReport(bool closing, bool fromReplace, unsigned command);

    // The window title from the subject.
    void UpdateTitle();

    // True from the creation of a window that hands its text to the
    // external editor until the edited text is back; the window stays
    // hidden meanwhile.
    bool WaitingForEditor() const { return editorPending_; }
    const EditorSession* Editor() const { return editor_.get(); }

  protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    void BuildActions();
    void BuildMenus();
    void BuildToolbar();
    void FillSignatures();
    void ApplyBodyFont();
    void RegisterHandlers();
    void StoreOptions();
    std::string SignaturePathChosen() const;
    // The message as the window holds it (all but the body) and its sender.
    OutgoingMail MailOfWindow() const;
    SenderInfo Sender() const;
    int Ask(unsigned id, unsigned type, const std::string& arg = {});
    int AskText(const std::string& text, unsigned type);

    // Commands.
    void OnSend();
    // The send of the recipients-list mode: one combined message, or one
    // message per person with the progress dialog.
    void SendToRecipients();
    void OnTransfer();
    void OnAttach();
    void OnOpenFile();
    void OnReadAtCaret();
    void OnSaveAs();
    void OnFont();
    void OnOpenFind(bool replace);
    void OnSearch(bool down);
    void OnReplaceNext();
    void OnReplaceAll();
    void SetToolbarType(int type);
    std::optional<std::string> ChooseTextFile();

    // The external editor (compose_editor.cpp).
    void OnEditorStart();
    void OnEditorDone(bool fromWatch);

    ComposeHost& host_;
    ComposePreset preset_;
    ComposeHeaderBar* header_ = nullptr;
    ComposeBodyEdit* body_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* indicator_ = nullptr;
    std::map<unsigned, QAction*> actions_;
    std::map<unsigned, std::function<void()>> handlers_;
    FindSettings find_;
    QPointer<FindDialog> findDialog_;
    bool sending_ = false;
    bool sent_ = false;
    bool created_ = false;
    bool editorPending_ = false;
    std::unique_ptr<EditorSession> editor_;
};

}  // namespace mavo::compose
