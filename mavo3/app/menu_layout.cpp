/*
 * Holds the program's menus and toolbars as plain data and answers text lookups by command id.
 * Small builder functions make MenuNode values, and the menu functions nest these into trees. The
 * menu trees and toolbar lists are function-local statics, built on first use and handed out by
 * const reference, so a caller can keep pointers into them. MenuText searches the trees, while the
 * three prompt functions take their text from the string resources, using the command id as the
 * string id. Nothing here knows whether a command is enabled; callers get ids and texts only.
 */
#include "mavo3/app/menu_layout.h"

#include "mavo3/res/command_ids.h"
#include "mavo3/res/strings.h"

namespace mavo {
namespace {

using namespace cmd;

// The text goes through res::Sjis here, so nodes hold the converted text and not the UTF-8
// literal.
MenuNode C(unsigned id, const char* utf8) {
    return {MenuNode::Command, id, res::Sjis(utf8), {}};
}
// A separator carries id 0, as a submenu does, so an id means something only together with the
// node's kind.
MenuNode Sep() {
    return {MenuNode::Separator, 0, {}, {}};
}
MenuNode Sub(const char* utf8, std::vector<MenuNode> items) {
    return {MenuNode::Submenu, 0, res::Sjis(utf8), std::move(items)};
}

// Item texts shared by the menu bar and the context menus.
MenuNode Reply() {
    // The letter after & is the item's mnemonic. A shared item takes it into each menu that uses
    // it, so the letter must be free in all of them: N would clash here, as the menu bar's mail
    // menu gives it to kNewMail and the mail list menu to its send submenu.
    return C(kReply, "送信者へ返信(&R)...");
}
MenuNode ReplyAll() {
    return C(kReplyAll, "全員へ返信(&Y)...");
}
MenuNode Forward() {
    return C(kForward, "転送(&F)...");
}
MenuNode Attachments() {
    // The delete item has the same text and mnemonic as DeleteMail but another id. The two don't
    // collide because this one sits a level deeper, in its own submenu.
    return Sub("添付ﾌｧｲﾙ", {C(kExtract, "展開(&E)"), Sep(), C(kExtractDelete, "削除(&D)")});
}
MenuNode DeleteMail() {
    return C(kDeleteMail, "削除(&D)");
}
MenuNode SaveMenu() {
    return Sub("保存", {C(kSaveAs, "名前を付けて(&A)..."), C(kAppendSave, "追加(&V)...")});
}
MenuNode Print() {
    return C(kPrint, "印刷(&P)");
}
MenuNode ReEdit() {
    return C(kReEdit, "再編集(&K)");
}
MenuNode AddToBook() {
    return C(kAddToAddressBook, "ｱﾄﾞﾚｽﾌﾞｯｸへ追加(&O)...");
}
MenuNode SenderDb() {
    return C(kSenderDbSearch, "送信者をﾃﾞｰﾀﾍﾞｰｽから検索(&G)");
}
MenuNode Copy() {
    return C(kCopy, "ｺﾋﾟｰ(&C)");
}
MenuNode QuoteCopy() {
    return C(kQuoteCopy, "引用付ｺﾋﾟｰ(&R)");
}

// Returns a fresh tree on each call; MainMenuBar calls it once and keeps the result. The order
// here is the order of display and also the order in which FindIn searches.
std::vector<MenuNode> BuildMenuBar() {
    return {
        Sub("ﾎｽﾄ(&O)",
            {C(kConnect, "接続(&C)..."), C(kDisconnect, "接続解除(&D)..."), Sep(),
             C(kReceive, "ﾒｰﾙ読込(&H)"), C(kDeleteReadOnHost, "既読ﾒｰﾙ削除(&L)..."), Sep(),
             C(kDbLoad, "ﾃﾞｰﾀﾍﾞｰｽ読込(&B)"), Sep(), C(kEnvironment, "環境設定(&S)..."), Sep(),
             C(kPrinterSetup, "ﾌﾟﾘﾝﾀの設定(&R)..."), Sep(), C(kExit, "Mavo3の終了(&X)")}),
        Sub("編集(&E)", {Copy(), QuoteCopy(), Sep(), C(kAddressBook, "ｱﾄﾞﾚｽﾌﾞｯｸ(&A)..."),
                         C(kSignature, "ｼｸﾞﾈｰﾁｬ(&S)..."), C(kTemplates, "定型ﾒｯｾｰｼﾞ(&M)..."),
                         C(kAutoSaveRules, "自動保存定義ﾘｽﾄ(&T)...")}),
        Sub("表示(&V)",
            {Sub("ﾒｰﾙ一覧",
                 {C(kSortNewest, "受信日時 新しい順(&N)"), C(kSortOldest, "受信日時 古い順(&O)"),
                  C(kSortSenderUp, "送信者毎 昇順(&U)"), C(kSortSenderDown, "送信者毎 降順(&D)"),
                  C(kSortSubject, "題名毎(&S)"), Sep(), C(kSortArrival, "読込順(&R)")}),
             C(kHeaderFilter, "ﾒｰﾙﾍｯﾀﾞ表示ﾌｨﾙﾀ設定(&H)..."), Sep(),
             C(kDbDisplayItems, "ﾃﾞｰﾀﾍﾞｰｽ表示項目設定(&D)..."), Sep(),
             C(kSplitStyle, "ｳｲﾝﾄﾞｳ分割ｽﾀｲﾙ設定(&S)..."), Sep(),
             Sub("ﾌｫﾙﾀﾞ･ﾒｰﾙﾘｽﾄのﾌｫﾝﾄ",
                 {C(kSmallListFont, "小さいﾌｫﾝﾄ(&S)"), C(kLargeListFont, "大きいﾌｫﾝﾄ(&L)")}),
             C(kBodyFont, "電文のﾌｫﾝﾄ(&F)..."), Sep(), C(kSmallToolbar, "小さいﾂｰﾙﾊﾞｰ(&T)"),
             C(kLargeToolbar, "大きいﾂｰﾙﾊﾞｰ(&B)")}),
        Sub("検索(&S)", {C(kFolderSearch, "ﾌｫﾙﾀﾞ(&F)..."), C(kDbSearch, "ﾃﾞｰﾀﾍﾞｰｽ(&S)...")}),
        Sub("ﾌｫﾙﾀﾞ(&F)",
            {C(kEmptyTrash, "ごみ箱のｸﾘｱ(&E)..."), Sep(), C(kFolderNew, "新規作成(&N)..."),
             C(kFolderRename, "名前変更(&R)..."), C(kFolderDelete, "削除(&D)..."),
             C(kFolderClear, "内容のｸﾘｱ(&C)..."), Sep(), C(kServerFolders, "ｻｰﾊﾞｰのﾌｫﾙﾀﾞ(&V)...")}),
        Sub("ﾒｰﾙ(&M)", {C(kNewMail, "新規送信(&N)..."),
                        Reply(),
                        ReplyAll(),
                        Forward(),
                        Sep(),
                        Attachments(),
                        Sep(),
                        DeleteMail(),
                        SaveMenu(),
                        Print(),
                        Sep(),
                        ReEdit(),
                        Sep(),
                        C(kSendFile, "ﾌｧｲﾙを送信(&B)..."),
                        C(kSendOutbox, "送信ﾄﾚｲ内のﾒｰﾙ送信(&S)"),
                        C(kMailToRecipients, "宛先登録者へﾒｰﾙ送信(&M)..."),
                        Sep(),
                        AddToBook(),
                        Sep(),
                        SenderDb(),
                        Sep(),
                        C(kAutoSave, "自動保存(&U)")}),
        Sub("宛先ﾘｽﾄ(&L)", {C(kRecipientsShow, "表示(&V)..."), C(kRecipientsClear, "ｸﾘｱ(&C)..."),
                            C(kRecipientAdd, "ﾒｰﾙｱﾄﾞﾚｽ入力(&I)...")}),
        Sub("ｵﾌﾟｼｮﾝ(&P)",
            {C(kKeyCustomize, "ｷｰｶｽﾀﾏｲｽﾞ(&K)..."), Sep(), C(kBrowser, "ﾌﾞﾗｳｻﾞの登録設定(&B)..."),
             Sep(), C(kExternalEditor, "電文作成外部ｴﾃﾞｨﾀの設定(&E)...")}),
        Sub("ﾍﾙﾌﾟ(&H)",
            {C(kHelp, "Mavo3のﾍﾙﾌﾟ(&P)"), Sep(), C(kAbout, "Mavo3のﾊﾞｰｼﾞｮﾝ情報(&A)...")}),
    };
}

// Depth-first search for a command, giving the first match or nullptr. The result points into the
// vector passed in, so that vector must outlive it and stay unchanged; the static menus do both.
const MenuNode* FindIn(const std::vector<MenuNode>& nodes, unsigned id) {
    for (const MenuNode& n : nodes) {
        // The kind is tested as well as the id: looking up 0 would otherwise return the first
        // separator.
        if (n.kind == MenuNode::Command && n.id == id)
            return &n;
        // Only Submenu nodes are descended into. A FolderSendMenu node is passed over, children
        // and all.
        if (n.kind == MenuNode::Submenu)
            if (const MenuNode* f = FindIn(n.children, id))
                return f;
    }
    return nullptr;
}

}  // namespace

const std::vector<MenuNode>& MainMenuBar() {
    // Built once, because making the tree converts each text and copies the nested nodes.
    static const std::vector<MenuNode> bar = BuildMenuBar();
    return bar;
}

// The send entry is a FolderSendMenu node with id 0 and no children: the tree gives only its title
// and place, and its kind tells it from an ordinary submenu.
const std::vector<MenuNode>& MailListMenu() {
    static const std::vector<MenuNode> m = {
        Reply(),
        ReplyAll(),
        Forward(),
        Sep(),
        Attachments(),
        Sep(),
        {MenuNode::FolderSendMenu, 0, res::Sjis("送る(&N)"), {}},
        Sep(),
        DeleteMail(),
        SaveMenu(),
        Print(),
        Sep(),
        ReEdit(),
        Sep(),
        AddToBook(),
        Sep(),
        SenderDb()};
    return m;
}

const std::vector<MenuNode>& BodyMenu() {
    static const std::vector<MenuNode> m = {Copy(),
                                            QuoteCopy(),
                                            Sep(),
                                            C(kBodyDbSearch, "ﾃﾞｰﾀﾍﾞｰｽから検索(&G)"),
                                            Sep(),
                                            C(kOpenUrl, "URLを開く(&B)"),
                                            C(kOpenHtml, "HTMLをﾌﾞﾗｳｻﾞで開く(&H)"),
                                            Sep(),
                                            C(kMailToSelection, "ﾒｰﾙを送信(&M)")};
    return m;
}

// These commands repeat entries of the menu bar's folder menu with the text written out again, so
// a change of wording has to be made in both places.
const std::vector<MenuNode>& FolderPaneMenu() {
    static const std::vector<MenuNode> m = {
        C(kEmptyTrash, "ごみ箱のｸﾘｱ(&E)..."), Sep(),
        C(kFolderNew, "新規作成(&N)..."),     C(kFolderRename, "名前変更(&R)..."),
        C(kFolderDelete, "削除(&D)..."),      C(kFolderClear, "内容のｸﾘｱ(&C)...")};
    return m;
}

// Returns the text as stored, with its & mnemonic and any trailing dots, or an empty string for an
// unknown id.
std::string MenuText(unsigned id) {
    const MenuNode* n = FindIn(MainMenuBar(), id);
    // The body menu has commands that the menu bar lacks, such as kOpenUrl. The mail list and
    // folder pane menus need no search, since their commands are all in the menu bar; a command
    // added to one of them alone would not be found.
    if (!n)
        n = FindIn(BodyMenu(), id);
    return n ? n->text : std::string();
}

// An entry of 0 stands where there is no command, and kFolderBoxSlot takes a place in the second
// toolbar's list. Any toolbar number other than 1 selects the second toolbar.
const std::vector<unsigned>& ToolbarSlots(int toolbar, bool large) {
    static const std::vector<unsigned> small1 = {
        kConnect,          kDisconnect, kEnvironment, 0,        kDbSearch,   kRecipientsShow,
        kMailToRecipients, 0,           kAddressBook, 0,        kNewMail,    kReply,
        kReplyAll,         kForward,    kExtract,     0,        kDeleteMail, 0,
        kReceive,          0,           kPrevMail,    kNextMail};
    // Leaves out kEnvironment, kDbSearch, kRecipientsShow and kMailToRecipients, which small1 has;
    // large2 takes them instead. Both sizes thus offer the same commands across the two toolbars,
    // which a change to one list must preserve.
    static const std::vector<unsigned> large1 = {
        kConnect, kDisconnect, 0,        0, kAddressBook, 0, 0, kNewMail, kReply, kReplyAll,
        kForward, kExtract,    0,        0, kDeleteMail,  0, 0, kReceive, 0,      0,
        0,        kPrevMail,   kNextMail};
    static const std::vector<unsigned> small2 = {kPrint,        kSaveAs,       0, kAutoSave, 0,
                                                 kSaveToFolder, kFolderBoxSlot};
    static const std::vector<unsigned> large2 = {kPrint,
                                                 kSaveAs,
                                                 0,
                                                 kAutoSave,
                                                 0,
                                                 kSaveToFolder,
                                                 kFolderBoxSlot,
                                                 0,
                                                 kEnvironment,
                                                 0,
                                                 kDbSearch,
                                                 kRecipientsShow,
                                                 kMailToRecipients};
    if (toolbar == 1)
        return large ? large1 : small1;
    return large ? large2 : small2;
}

// Gives the whole resource string, including the newline that divides status text from tip text.
std::string CommandPrompt(unsigned id) {
    return res::String(id);
}

std::string CommandStatusText(unsigned id) {
    const std::string& p = res::String(id);
    // For "abc\nde" find gives 3 and the result is "abc". Without a newline find gives npos, and
    // substr then returns the whole string.
    return p.substr(0, p.find('\n'));
}

std::string CommandTipText(unsigned id) {
    const std::string& p = res::String(id);
    const size_t nl = p.find('\n');
    // For "abc\nde" the newline is at 3, so the tip starts at 4 and is "de". A string without a
    // newline serves as both status text and tip, and one that ends in its newline gives an empty
    // tip.
    return nl == std::string::npos ? p : p.substr(nl + 1);
}

}  // namespace mavo
