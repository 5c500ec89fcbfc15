/*
 * Builds the compose window, keeps its commands and their enabled state, and decides when it may
 * close. Create makes one action per command, fills header and body from the preset, the settings
 * and the draft file, and sets created_, before which no command runs. Menus, toolbar and posted
 * command messages go through ExecuteCommand, which asks CommandEnabled and then calls the entry
 * in the handler table. The flags sending_ and sent_, set by the sending methods, steer
 * closeEvent, which also stores the placement. An accepted close deletes the window, and the
 * destructor tells the host.
 */
#include "mavo3/compose/compose_window.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QMenuBar>
#include <QStatusBar>
#include <QVBoxLayout>

#include "mavo3/compose/find_dialog.h"
#include "mavo3/compose/recipients_list.h"
#include "mavo3/compose/signature_files.h"
#include "mavo3/res/command_ids.h"
#include "mavo3/res/images.h"
#include "mavo3/res/private_messages.h"
#include "mavo3/res/strings.h"
#include "mavo3/res/text_ids.h"
#include "platform/file.h"
#include "platform/qt/column_font.h"
#include "platform/qt/dialog_kit.h"
#include "platform/qt/text.h"
#include "platform/qt/window_handle.h"
#include "platform/qt/window_placement.h"
#include "platform/ui.h"

namespace mavo::compose {
namespace {

struct CommandText {
    unsigned id;
    const char* text;  // menu text (UTF-8)
    const char* tip;   // toolbar tip
};

// BuildActions makes an action from each row. An id used in a menu, in the toolbar or in the
// key-only list needs a row here, as the builders take the result of Action() without testing it
// for null.
const CommandText kCommands[] = {
    {cmd::kSend, "ﾒｰﾙ送信(&S)", "ﾒｰﾙ送信"},
    {cmd::kTransfer, "送信ﾄﾚｲへ転送(&T)", "送信ﾄﾚｲへ転送"},
    {cmd::kOpenFile, "開く(&O)...", "開く"},
    {cmd::kReadAtCaret, "ｶｰｿﾙ行へ読込(&R)...", "ｶｰｿﾙ行へ読込"},
    {cmd::kSaveAs, "名前を付けて保存(&A)...", "名前を付けて保存"},
    {cmd::kAttach, "ﾌｧｲﾙの添付(&F)...", "ﾌｧｲﾙの添付"},
    {cmd::kClose, "Mavo3ｴﾃﾞｨﾀの終了(&X)", "Mavo3ｴﾃﾞｨﾀの終了"},
    {cmd::kUndo, "元に戻す(&U)", "元に戻す"},
    {cmd::kCut, "切り取り(&T)", "切り取り"},
    {cmd::kCopy, "ｺﾋﾟｰ(&C)", "ｺﾋﾟｰ"},
    {cmd::kPaste, "貼り付け(&P)", "貼り付け"},
    {cmd::kClear, "削除(&D)", "削除"},
    {cmd::kSelectAll, "すべて選択(&A)", "すべて選択"},
    {cmd::kAddressBook, "ｱﾄﾞﾚｽﾌﾞｯｸ(&A)...", "ｱﾄﾞﾚｽﾌﾞｯｸ"},
    {cmd::kFont, "電文のﾌｫﾝﾄ(&F)...", "電文のﾌｫﾝﾄ"},
    {cmd::kSmallToolbar, "小さいﾂｰﾙﾊﾞｰ(&T)", "小さいﾂｰﾙﾊﾞｰ"},
    {cmd::kLargeToolbar, "大きいﾂｰﾙﾊﾞｰ(&B)", "大きいﾂｰﾙﾊﾞｰ"},
    {cmd::kFind, "検索(&F)...", "検索"},
    {cmd::kSearchUp, "上方向へ検索(&P)", "上方向へ検索"},
    {cmd::kSearchDown, "下方向へ検索(&N)", "下方向へ検索"},
    {cmd::kReplace, "置換(&R)...", "置換"},
    {cmd::kToTop, "電文の先頭へ(&T)", "電文の先頭へ"},
    {cmd::kToEnd, "電文の最後へ(&B)", "電文の最後へ"},
    {cmd::kRecipientsShow, "表示(&V)...", "宛先ﾘｽﾄの表示"},
    {cmd::kRecipientsClear, "ｸﾘｱ(&C)...", "宛先ﾘｽﾄのｸﾘｱ"},
    {cmd::kRecipientAdd, "ﾒｰﾙｱﾄﾞﾚｽ入力(&I)...", "ﾒｰﾙｱﾄﾞﾚｽ入力"},
    {cmd::kKeyCustomize, "ｷｰｶｽﾀﾏｲｽﾞ(&K)...", "ｷｰｶｽﾀﾏｲｽﾞ"},
    {cmd::kVersion, "Mavo3ｴﾃﾞｨﾀのﾊﾞｰｼﾞｮﾝ情報(&A)...", "ﾊﾞｰｼﾞｮﾝ情報"},
    {cmd::kLineCopy, "行ｺﾋﾟｰ", "行ｺﾋﾟｰ"},
    {cmd::kLineDelete, "行削除", "行削除"},
    {cmd::kDeleteLeft, "ｶｰｿﾙ位置の左側削除", "ｶｰｿﾙ位置の左側削除"},
    {cmd::kDeleteRight, "ｶｰｿﾙ位置の右側削除", "ｶｰｿﾙ位置の右側削除"},
    {cmd::kSelectionToFind, "選択範囲を検索対象としてｺﾋﾟｰ", "選択範囲を検索対象としてｺﾋﾟｰ"},
    {cmd::kReplaceNext, "置換して次に", "置換して次に"},
    {cmd::kReplaceAll, "すべて置換", "すべて置換"},
};

// The toolbar, 0 for a separator.
const unsigned kToolbar[] = {cmd::kSend,
                             cmd::kTransfer,
                             0,
                             cmd::kOpenFile,
                             cmd::kSaveAs,
                             0,
                             cmd::kAttach,
                             cmd::kAddressBook,
                             0,
                             cmd::kCut,
                             cmd::kCopy,
                             cmd::kPaste,
                             0,
                             cmd::kFind,
                             cmd::kSearchUp,
                             cmd::kSearchDown,
                             cmd::kReplace};

}  // namespace

// Only stores the host and the preset; the widgets are made in Create. The host is kept by
// reference and is still called in the destructor, so it must outlive the window.
CMavoSend::CMavoSend(ComposeHost& host, ComposePreset preset, QWidget* parent)
    : QMainWindow(parent), host_(host), preset_(std::move(preset)) {
    setObjectName("MavoSendWClass");
    // The window deletes itself once a close is accepted, so no owner may delete it again or use a
    // plain pointer to it afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
}

CMavoSend::~CMavoSend() {
    // The find dialog calls back into this window, so it goes first, while find_ and body_ still
    // exist; Qt would delete it as a child only after the members are gone.
    if (findDialog_)
        delete findDialog_.data();
    qt::UnregisterWindow(this);
    host_.ComposeClosed();
}

MAVO_HWND CMavoSend::Handle() const {
    return qt::HandleOf(const_cast<CMavoSend*>(this));
}

QAction* CMavoSend::Action(unsigned id) const {
    auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

// Does its work once; a second call returns true at once. The order matters: toolbar and menus
// look up the actions, and the presets, the font and the focus need header_ and body_.
bool CMavoSend::Create() {
    if (created_)
        return true;
    BuildActions();
    BuildToolbar();
    BuildMenus();
    RegisterHandlers();

    auto* central = new QWidget;
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    header_ = new ComposeHeaderBar(preset_.listMode);
    column->addWidget(header_);
    body_ = new ComposeBodyEdit;
    auto* bodyRow = new QHBoxLayout;
    bodyRow->setContentsMargins(5, 0, 5, 0);
    bodyRow->addWidget(body_);
    column->addLayout(bodyRow, 1);
    setCentralWidget(central);

    status_ = new QLabel(qt::ToQ(res::String(res::kIdlePrompt)));
    status_->setObjectName("messagePane");
    qt::NameControl(status_, QStringLiteral("状態"));
    indicator_ = new QLabel;
    indicator_->setObjectName("connectionIndicator");
    qt::NameControl(indicator_, QStringLiteral("接続状態"));
    statusBar()->addWidget(status_, 1);
    statusBar()->addPermanentWidget(indicator_);
    for (const char* key : {"CAPS", "NUM", "SCRL"}) {
        auto* l = new QLabel(QString::fromLatin1(key));
        qt::NameControl(l, l->text());
        l->setEnabled(false);
        statusBar()->addPermanentWidget(l);
    }
    ApplyBodyFont();

    // Options and presets.
    FillSignatures();
    // A mail taken up again brings its save box and KanjiCode from the preset, with the signature
    // off; a new one takes these from the settings. The code is held to 0 to 2, so a stored 7
    // becomes 2 and -1 becomes 0.
    if (preset_.reEdit) {
        header_->SignatureBox()->setChecked(false);
        header_->SaveBox()->setChecked(preset_.saveCopy);
        header_->KanjiCode()->setCurrentIndex(std::clamp(preset_.kanjiCode, 0, 2));
        header_->SetText(HeaderField::Bcc, preset_.bcc);
        header_->SetText(HeaderField::ReplyTo, preset_.replyTo);
        header_->Attachments()->setText(qt::PathToQ(preset_.attachments));
    } else {
        header_->SignatureBox()->setChecked(host_.Settings().Get(IntSetting::AddSignature) != 0);
        header_->SaveBox()->setChecked(host_.Settings().Get(IntSetting::OutBoxSave) != 0);
        header_->KanjiCode()->setCurrentIndex(
            std::clamp(host_.Settings().Get(IntSetting::MailCode), 0, 2));
        header_->SetText(HeaderField::Bcc, preset_.bcc);
        header_->SetText(HeaderField::ReplyTo, preset_.replyTo);
        header_->Attachments()->setText(qt::PathToQ(preset_.attachments));
    }
    // List mode leaves To and Cc of the preset aside, since the recipients come from the host's
    // list, and sets the choice between one message and one per person from SendMailAll.
    if (preset_.listMode) {
        (host_.Settings().Get(IntSetting::SendMailAll) == 1 ? header_->Combined()
                                                            : header_->PerPerson())
            ->setChecked(true);
    } else {
        header_->SetText(HeaderField::To, preset_.to);
        header_->SetText(HeaderField::Cc, preset_.cc);
    }
    header_->SetText(HeaderField::Subject, preset_.subject);
    // Connected after the subject is set, so the first title comes from the direct call below.
    connect(header_->Field(HeaderField::Subject), &QLineEdit::textChanged, this,
            [this] { UpdateTitle(); });
    UpdateTitle();

    // The draft.
    File scratch;
    if (scratch.Open(host_.ScratchPath(), File::kReadText)) {
        if (!body_->LoadBodyFromFile(scratch))
            Ask(res::kMsgLoadCut, MB_OK | MB_ICONEXCLAMATION);
        scratch.Close();
    }
    // Without the external editor the draft has been taken over, and opening the file for writing
    // empties it. With it the file is left alone and the editor starts by the message posted at
    // the end.
    if (host_.Settings().Get(IntSetting::UseExtEditor) == 0) {
        File empty;
        empty.Open(host_.ScratchPath(), File::kWriteText);
    } else {
        // The window stays hidden until the external editor is done.
        editorPending_ = true;
    }

    // Placement.
    const int x = host_.Settings().Get(IntSetting::SendWindowPosX);
    const int y = host_.Settings().Get(IntSetting::SendWindowPosY);
    const int w = host_.Settings().Get(IntSetting::SendWindowSizeX);
    const int h = host_.Settings().Get(IntSetting::SendWindowSizeY);
    // Sizes not above zero fall back to 560 by 480. The position is used only when both
    // coordinates differ from the default mark; otherwise the window system picks the place.
    resize(w > 0 ? w : 560, h > 0 ? h : 480);
    if (x != SettingsStore::kDefaultPosition && y != SettingsStore::kDefaultPosition)
        qt::PlaceWithinScreen(*this, QPoint(x, y));

    // The caret starts in the body when To is preset, when there is text, or in list mode; else in
    // To, the first thing to fill in.
    const bool bodyFirst = !preset_.to.empty() || !body_->IsEmpty() || preset_.listMode;
    (bodyFirst ? static_cast<QWidget*>(body_) : header_->Field(HeaderField::To))->setFocus();
    qt::RegisterWindow(this);
    created_ = true;
    if (editorPending_)
        PostToWindow(Handle(), MSG_EDITOR_START, 0, 0);
    UpdateCommandUI();
    return true;
}

void CMavoSend::ShowWindow() {
    if (editorPending_)
        return;
    show();
    qt::KeepWithinScreen(*this);
    raise();
    activateWindow();
}

void CMavoSend::BuildActions() {
    for (const CommandText& c : kCommands) {
        auto* a = new QAction(QString::fromUtf8(c.text), this);
        a->setToolTip(QString::fromUtf8(c.tip));
        a->setObjectName(QString::number(c.id));
        const unsigned id = c.id;
        connect(a, &QAction::triggered, this, [this, id] { ExecuteCommand(id); });
        actions_[id] = a;
    }
    Action(cmd::kSmallToolbar)->setCheckable(true);
    Action(cmd::kLargeToolbar)->setCheckable(true);
}

// In the id lists 0 stands for a separator. The recipients menu is added in list mode only, though
// its actions exist in both.
void CMavoSend::BuildMenus() {
    auto add = [this](QMenu* m, std::initializer_list<unsigned> ids) {
        for (unsigned id : ids) {
            if (id == 0)
                m->addSeparator();
            else
                m->addAction(Action(id));
        }
    };
    add(menuBar()->addMenu(QStringLiteral("ﾌｧｲﾙ(&F)")),
        {cmd::kSend, cmd::kTransfer, 0, cmd::kOpenFile, cmd::kReadAtCaret, cmd::kSaveAs, 0,
         cmd::kAttach, 0, cmd::kClose});
    add(menuBar()->addMenu(QStringLiteral("編集(&E)")),
        {cmd::kUndo, 0, cmd::kCut, cmd::kCopy, cmd::kPaste, cmd::kClear, 0, cmd::kSelectAll});
    add(menuBar()->addMenu(QStringLiteral("表示(&V)")),
        {cmd::kAddressBook, 0, cmd::kFont, 0, cmd::kSmallToolbar, cmd::kLargeToolbar});
    add(menuBar()->addMenu(QStringLiteral("検索(&S)")),
        {cmd::kFind, cmd::kSearchUp, cmd::kSearchDown, cmd::kReplace, 0, cmd::kToTop, cmd::kToEnd});
    if (preset_.listMode)
        add(menuBar()->addMenu(QStringLiteral("宛先ﾘｽﾄ(&L)")),
            {cmd::kRecipientsShow, cmd::kRecipientsClear, cmd::kRecipientAdd});
    add(menuBar()->addMenu(QStringLiteral("ｵﾌﾟｼｮﾝ(&O)")), {cmd::kKeyCustomize});
    add(menuBar()->addMenu(QStringLiteral("ﾍﾙﾌﾟ(&H)")), {cmd::kVersion});
    // The keyless commands still reach the window through its key table.
    for (unsigned id : {cmd::kLineCopy, cmd::kLineDelete, cmd::kDeleteLeft, cmd::kDeleteRight,
                        cmd::kSelectionToFind})
        addAction(Action(id));
}

void CMavoSend::BuildToolbar() {
    toolbar_ = addToolBar(QStringLiteral("ﾂｰﾙﾊﾞｰ"));
    toolbar_->setObjectName("toolbar");
    toolbar_->setMovable(false);
    // Pictures only: the tips say what each button does.
    toolbar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (unsigned id : kToolbar) {
        if (id == 0) {
            toolbar_->addSeparator();
            continue;
        }
        QAction* a = Action(id);
        a->setIcon(res::ToolbarIcon(id));
        a->setIconVisibleInMenu(false);
        toolbar_->addAction(a);
        if (QWidget* w = toolbar_->widgetForAction(a))
            w->setObjectName(QString::number(id));
    }
    qt::NameToolButtons(*toolbar_);
    // Needs the buttons in place, since it sizes them one by one.
    SetToolbarType(host_.Settings().Get(IntSetting::SendToolBarType));
}

// A value other than 0 means large and is stored as 1. Used for the first set-up and by the two
// size commands; the marks in the menu change with the next UpdateCommandUI.
void CMavoSend::SetToolbarType(int type) {
    host_.Settings().Set(IntSetting::SendToolBarType, type != 0 ? 1 : 0);
    toolbar_->setIconSize(type != 0 ? QSize(32, 30) : QSize(16, 15));
    for (QAction* a : toolbar_->actions()) {
        if (QWidget* w = toolbar_->widgetForAction(a); w && !a->isSeparator())
            w->setMinimumSize(type != 0 ? QSize(38, 36) : QSize(22, 21));
    }
}

// An empty setting stands for the default signature name. When the choices give no selected entry,
// index -1 leaves the combo box without one.
void CMavoSend::FillSignatures() {
    const SignatureChoices c = ComposeSignatureChoices(host_.Settings().HomeDir(), [this] {
        std::string s = host_.Settings().Get(StrSetting::Signature);
        return s.empty() ? std::string(kDefaultSignature) : s;
    }());
    QComboBox* list = header_->SignatureList();
    list->clear();
    for (const std::string& n : c.names)
        list->addItem(qt::ToQ(n));
    list->setCurrentIndex(c.selected ? static_cast<int>(*c.selected) : -1);
}

// Reads font and colours from the settings, so a caller stores them first. The palette is a copy
// and takes effect with setPalette.
void CMavoSend::ApplyBodyFont() {
    body_->setFont(
        qt::ColumnFontTenths(qt::ToQ(host_.Settings().Get(StrSetting::EditerDispFontName)),
                             host_.Settings().Get(IntSetting::EditerDispFontSize)));
    const Rgb f = host_.Settings().Get(ColorSetting::SendFore);
    const Rgb b = host_.Settings().Get(ColorSetting::SendBack);
    QPalette p = body_->palette();
    p.setColor(QPalette::Text, QColor(f.r, f.g, f.b));
    p.setColor(QPalette::Base, QColor(b.r, b.g, b.b));
    body_->setPalette(p);
}

void CMavoSend::UpdateTitle() {
    setWindowTitle(qt::TextToQ(ComposeTitle(header_->Text(HeaderField::Subject))));
}

int CMavoSend::AskText(const std::string& text, unsigned type) {
    return ShowMessageBox(Handle(), text, ComposeCaption(), type);
}

int CMavoSend::Ask(unsigned id, unsigned type, const std::string& arg) {
    return AskText(res::Message(id, arg), type);
}

// Appends to what the field holds, but first measures that text: a field already over its limit is
// refused, shown and selected. The joined text is not measured here; that is left to CheckFields
// at sending. False also means that the header has no such field.
bool CMavoSend::InsertAddress(HeaderField f, const std::string& text) {
    QLineEdit* e = header_->Field(f);
    if (!e)
        return false;
    const std::string current = header_->Text(f);
    if (auto msg = FieldOverLimit(f, current)) {
        AskText(*msg, MB_OK | MB_ICONEXCLAMATION);
        e->setFocus();
        e->selectAll();
        return false;
    }
    header_->SetText(f, AppendAddress(current, text));
    return true;
}

// Takes the messages posted to the window's handle. They are consumed here even when unknown;
// other events go to QMainWindow.
bool CMavoSend::event(QEvent* e) {
    if (e->type() == qt::PostedEvent::Type()) {
        const PostedMessage& m = static_cast<qt::PostedEvent*>(e)->Message();
        const char* text = reinterpret_cast<const char*>(m.lParam);
        switch (m.message) {
            case MSG_INSERT_TO:
            case MSG_INSERT_CC:
            case MSG_INSERT_BCC:
            case MSG_INSERT_REPLY_TO: {
                // The table is indexed by the distance from MSG_INSERT_TO, so the four ids must be
                // consecutive in this order: MSG_INSERT_TO plus 2 is Bcc.
                static const HeaderField kField[] = {HeaderField::To, HeaderField::Cc,
                                                     HeaderField::Bcc, HeaderField::ReplyTo};
                if (text)
                    InsertAddress(kField[m.message - MSG_INSERT_TO], text);
                return true;
            }
            case kCommandMessage:
                ExecuteCommand(static_cast<unsigned>(m.wParam));
                return true;
            case MSG_EDITOR_START:
                OnEditorStart();
                return true;
            case MSG_EDITOR_DONE:
                OnEditorDone(m.wParam == 0);
                return true;
            default:
                return true;
        }
    }
    return QMainWindow::event(e);
}

// Marks the text as sent to skip the unsent question. A running send still refuses the close.
void CMavoSend::CloseByProgram() {
    sent_ = true;
    close();
}

// Refuses first while a send is running, then when the user answers No about unsent text; the
// placement is stored after both, so a refused close changes no setting.
void CMavoSend::closeEvent(QCloseEvent* e) {
    if (sending_) {
        e->ignore();
        return;
    }
    if (!sent_ && !body_->IsEmpty() &&
        Ask(res::kMsgUnsentText, MB_YESNO | MB_ICONQUESTION) == IDNO) {
        e->ignore();
        return;
    }
    // The frame's corner, as the placement at creation takes it: the client
    // area's corner would move each new window down by the title bar.
    const QPoint corner = qt::NormalFramePosition(*this);
    const QRect r = normalGeometry();
    host_.Settings().Set(IntSetting::SendWindowPosX, corner.x());
    host_.Settings().Set(IntSetting::SendWindowPosY, corner.y());
    host_.Settings().Set(IntSetting::SendWindowSizeX, r.width());
    host_.Settings().Set(IntSetting::SendWindowSizeY, r.height());
    if (findDialog_)
        findDialog_->close();
    e->accept();
}

// Used for greying the actions and again as the gate in ExecuteCommand, so posted messages obey
// the same rules as menus. A null body_ is allowed for, with an empty cursor standing in.
bool CMavoSend::CommandEnabled(unsigned id) const {
    const bool bodyFocus = body_ && body_->hasFocus();
    const QTextCursor c = body_ ? body_->textCursor() : QTextCursor();
    switch (id) {
        case cmd::kTransfer:
            return !preset_.listMode;
        case cmd::kAddressBook:
            return !preset_.listMode && handlers_.count(id) != 0;
        case cmd::kReadAtCaret:
            return bodyFocus;
        case cmd::kSaveAs:
        case cmd::kSelectAll:
            return body_ && !body_->IsEmpty();
        case cmd::kUndo:
            return body_ && body_->document()->isUndoAvailable();
        case cmd::kCut:
        case cmd::kCopy:
        case cmd::kClear:
            return c.hasSelection();
        case cmd::kPaste:
            return !QApplication::clipboard()->text().isEmpty();
        case cmd::kRecipientsShow:
        case cmd::kRecipientsClear:
        case cmd::kRecipientAdd:
        case cmd::kKeyCustomize:
        case cmd::kVersion:
            // Commands of other windows: on when the program has given one.
            if (handlers_.count(id) == 0)
                return false;
            if (id == cmd::kKeyCustomize || id == cmd::kVersion)
                return true;
            // Adding a recipient works with an empty list too; showing and clearing need an entry.
            return preset_.listMode && (id == cmd::kRecipientAdd ||
                                        (host_.Recipients() && !host_.Recipients()->Empty()));
        // On even without a handler; ExecuteCommand then finds none and does nothing.
        default:
            return true;
    }
}

// Computes the states from what holds at the moment of the call, so a new selection or clipboard
// text shows with the next call.
void CMavoSend::UpdateCommandUI() {
    for (auto& [id, a] : actions_)
        a->setEnabled(CommandEnabled(id));
    const bool large = host_.Settings().Get(IntSetting::SendToolBarType) != 0;
    Action(cmd::kSmallToolbar)->setChecked(!large);
    Action(cmd::kLargeToolbar)->setChecked(large);
    if (indicator_)
        indicator_->setText(host_.Settings().ConnectionState() != 0 ? QStringLiteral("Connected")
                                                                    : QStringLiteral("No Connect"));
}

// Replaces a handler already there. Call it after Create, since RegisterHandlers assigns the whole
// table and drops earlier entries.
void CMavoSend::SetHandler(unsigned id, std::function<void()> handler) {
    handlers_[id] = std::move(handler);
}

// Quietly ignores a command that comes before Create is through, is disabled or has no handler.
// The handler runs in place in the table, so it must not replace its own entry while running.
void CMavoSend::ExecuteCommand(unsigned id) {
    if (!created_ || !CommandEnabled(id))
        return;
    auto it = handlers_.find(id);
    if (it != handlers_.end())
        it->second();
}

}  // namespace mavo::compose
