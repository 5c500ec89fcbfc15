/*
 * Builds the main window and routes its commands. One table of QActions, keyed by command id,
 * serves the menus, toolbars and context menus, so an action's text, icon, tick and enabled state
 * are shared by them. A chosen action calls ExecuteCommand directly; posted commands and pane
 * messages come back through event and HandleMessage. Context takes a snapshot of settings, open
 * folder and panes, from which UpdateCommandUI sets the states. Create must run after the
 * constructor and before other use, and its steps build on one another: panes, actions, menus,
 * toolbars, status bar.
 */
#include "mavo3/app/main_frame.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "mavo3/app/folder_pane.h"
#include "mavo3/app/reader_panes.h"
#include "mavo3/app/store_notices.h"
#include "mavo3/app/tool_tip.h"
#include "mavo3/reader/cm_body_view.h"
#include "mavo3/res/command_ids.h"
#include "mavo3/res/images.h"
#include "mavo3/res/private_messages.h"
#include "mavo3/res/strings.h"
#include "mavo3/res/text_ids.h"
#include "mavo3/store/folder_tree.h"
#include "mavo3/store/mail_store.h"
#include "platform/qt/dialog_kit.h"
#include "platform/qt/text.h"
#include "platform/qt/window_handle.h"

namespace mavo {
namespace {

const QColor kPaneGray(192, 192, 192);

// The message body's face, size and colours from the settings.
BodyStyle BodyStyleOf(const SettingsStore& s) {
    BodyStyle style;
    style.face = s.Get(StrSetting::DispFontName);
    style.sizeTenths = s.Get(IntSetting::DispFontSize);
    const Rgb fore = s.Get(ColorSetting::Fore), back = s.Get(ColorSetting::Back);
    style.text = QColor(fore.r, fore.g, fore.b);
    style.background = QColor(back.r, back.g, back.b);
    return style;
}

// A pane's border frame: light-gray background, 1-pixel line around its control.
QFrame* PaneFrame(QWidget* content, const char* name) {
    auto* frame = new QFrame;
    frame->setObjectName(name);
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    frame->setLineWidth(1);
    QPalette pal = frame->palette();
    pal.setColor(QPalette::Window, kPaneGray);
    frame->setPalette(pal);
    // Qt paints a plain child widget's palette background only when this is set; otherwise the
    // parent would show through.
    frame->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(content);
    // The splitter sizes come from the settings, however small.
    content->setMinimumSize(8, 8);
    // 8 pixels of content plus, on each side, 1 of border and 1 of layout margin: 8 + 2 * 2 = 12.
    frame->setMinimumSize(12, 12);
    return frame;
}

}  // namespace

// Makes no child controls of the window itself; Create does that. The window is registered here,
// ahead of BuildPanes, which passes Handle() to the folder pane.
MainFrame::MainFrame(MavoApp& owner, const ListFont& listFont)
    : owner_(owner), listFont_(listFont) {
    setObjectName("MavoMainWClass");
    setWindowTitle("Mavo3");
    setWindowIcon(QIcon(":/mavo3/icons/mavo3.svg"));
    qt::RegisterWindow(this);
    panes_ = std::make_unique<ReaderPanes>(*this);
}

// The tip controller goes first, while the toolbars it watches still exist; Qt deletes the child
// widgets later, in the base class destructor.
MainFrame::~MainFrame() {
    qt::UnregisterWindow(this);
    delete tips_;
    tips_ = nullptr;
}

MAVO_HWND MainFrame::Handle() const {
    return qt::HandleOf(const_cast<MainFrame*>(this));
}

// Returns false when a toolbar picture does not load; the status bar, the handlers and the first
// state update are then left undone, so the window is not usable.
bool MainFrame::Create() {
    SettingsStore& s = Settings();
    // Placement: a position of -32768 leaves the place to the system.
    const int x = s.Get(IntSetting::WindowPosX), y = s.Get(IntSetting::WindowPosY);
    // A stored size below 200 x 150 is raised to it, so a stored 0 x 0 still gives a window that
    // can be seen and dragged.
    resize(std::max(200, s.Get(IntSetting::WindowSizeX)),
           std::max(150, s.Get(IntSetting::WindowSizeY)));
    // One coordinate at the default is enough to leave both to the system.
    if (x != SettingsStore::kDefaultPosition && y != SettingsStore::kDefaultPosition)
        move(x, y);

    // The panes come first because the folder send menu lists the folder pane's entries, and the
    // actions come before the menu bar because AddMenuNodes only looks them up.
    BuildPanes();
    BuildActions();
    BuildMenuBar();
    toolbar1_ = new QToolBar(this);
    toolbar1_->setObjectName("toolbar1");
    toolbar2_ = new QToolBar(this);
    toolbar2_->setObjectName("toolbar2");
    for (QToolBar* bar : {toolbar1_, toolbar2_}) {
        bar->setMovable(false);
        bar->setFloatable(false);
    }
    addToolBar(Qt::TopToolBarArea, toolbar1_);
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, toolbar2_);

    folderBox_ = new QComboBox;
    folderBox_->setObjectName("folderBox");
    folderBox_->setEditable(true);
    // Text typed into the box and confirmed with Enter must not become a list entry; the entries
    // come from ReloadFolders.
    folderBox_->setInsertPolicy(QComboBox::NoInsert);
    folderBox_->setFont(owner_.SmallListFont().font);
    // The drop-down list is about 130 pixels high.
    folderBox_->setMaxVisibleItems(std::max(3, 130 / owner_.SmallListFont().RowHeight()));
    folderBoxGap_ = new QWidget;
    folderBoxGap_->setObjectName("folderBoxGap");
    folderBoxGap_->setFixedWidth(240);
    auto* gapLayout = new QHBoxLayout(folderBoxGap_);
    gapLayout->setContentsMargins(2, 0, 2, 0);
    gapLayout->addWidget(folderBox_);
    // Wrapped as an action and entered in the table, the box is placed by BuildToolbars like a
    // command button. The action owns the widget, so clearing a toolbar does not destroy the box
    // or its text.
    auto* boxAction = new QWidgetAction(this);
    boxAction->setObjectName("folderBoxAction");
    boxAction->setDefaultWidget(folderBoxGap_);
    actions_[kFolderBoxSlot] = boxAction;

    // Needed before BuildToolbars, which hides the current tip and has the bars watched.
    tips_ = new ToolTipController(this, owner_.SmallListFont().font);
    if (!BuildToolbars(s.Get(IntSetting::ToolBarType) != 0))
        return false;
    BuildStatusBar();
    RegisterHandlers();

    folderPane_->SetListFont(listFont_);
    panes_->SetListFont(listFont_);
    ApplyBodyStyle();
    UpdateCommandUI();
    return true;
}

// Fills the action table that menus and toolbars draw on. The main menu is walked first, so its
// text wins when the body menu holds the same command.
void MainFrame::BuildActions() {
    auto add = [this](unsigned id, const std::string& text) {
        // A second QAction for an id would split its state between two objects, so the first one
        // stays.
        if (actions_.count(id))
            return;
        auto* a = new QAction(qt::ToQ(text.empty() ? CommandTipText(id) : text), this);
        a->setProperty("commandId", id);
        a->setStatusTip(qt::ToQ(CommandStatusText(id)));
        // BuildToolbars puts icons on these same actions, and without this they would show up in
        // the menus too.
        a->setIconVisibleInMenu(false);
        if (CommandHasCheck(id))
            a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, id] { ExecuteCommand(id); });
        actions_[id] = a;
    };
    // A std::function rather than auto, because the lambda calls itself for submenus. Separators
    // and the folder send menu add nothing here; the latter makes its own actions in
    // FillFolderSendMenu.
    std::function<void(const std::vector<MenuNode>&)> walk =
        [&](const std::vector<MenuNode>& nodes) {
            for (const MenuNode& n : nodes) {
                if (n.kind == MenuNode::Command)
                    add(n.id, n.text);
                if (n.kind == MenuNode::Submenu)
                    walk(n.children);
            }
        };
    walk(MainMenuBar());
    walk(BodyMenu());
    // The mail list and folder pane menus are not walked, and toolbar slots are not either. A
    // command found only there has to be added by hand, as AddMenuNodes and BuildToolbars expect
    // it in the table.
    for (unsigned id :
         {cmd::kSaveToFolder, cmd::kNextMail, cmd::kPrevMail, cmd::kPageDown, cmd::kPageUp})
        add(id, MenuText(id));
}

void MainFrame::AddMenuNodes(QMenu* menu, const std::vector<MenuNode>& nodes) {
    for (const MenuNode& n : nodes) {
        switch (n.kind) {
            case MenuNode::Command:
                // The shared action is inserted, not a copy, so disabling it through one menu
                // disables it in the others and on the toolbars.
                menu->addAction(Action(n.id));
                break;
            case MenuNode::Separator:
                menu->addSeparator();
                break;
            case MenuNode::Submenu: {
                QMenu* sub = menu->addMenu(qt::ToQ(n.text));
                AddMenuNodes(sub, n.children);
                break;
            }
            case MenuNode::FolderSendMenu: {
                QMenu* sub = menu->addMenu(qt::ToQ(n.text));
                sub->setObjectName("folderSendMenu");
                // Refilled at each opening, since the user's folders may have changed. The fill
                // that follows gives SetMenuEnabled items to disable before the first opening, and
                // a later refill carries that state on.
                connect(sub, &QMenu::aboutToShow, this, [this, sub] { FillFolderSendMenu(sub); });
                FillFolderSendMenu(sub);
                break;
            }
        }
    }
}

void MainFrame::BuildMenuBar() {
    for (const MenuNode& top : MainMenuBar()) {
        QMenu* menu = menuBar()->addMenu(qt::ToQ(top.text));
        AddMenuNodes(menu, top.children);
        // States are evaluated whenever a menu (or one of its submenus) opens.
        std::function<void(QMenu*)> hook = [&](QMenu* m) {
            connect(m, &QMenu::aboutToShow, this, &MainFrame::UpdateCommandUI);
            for (QAction* a : m->actions())
                if (a->menu())
                    hook(a->menu());
        };
        // Runs after AddMenuNodes so that the submenus exist and get the connection as well.
        hook(menu);
    }
}

// Used at start-up and again by SetToolbarSize. On false, neither the bars nor the action icons
// have been touched.
bool MainFrame::BuildToolbars(bool large) {
    const QSize image = large ? QSize(32, 30) : QSize(16, 15);
    const QSize button = large ? QSize(38, 36) : QSize(22, 21);
    // Every image first: a failure leaves the bars as they are.
    std::map<unsigned, QIcon> icons;
    for (int bar = 1; bar <= 2; ++bar) {
        for (unsigned id : ToolbarSlots(bar, large)) {
            // Id 0 is a separator and the folder box has no picture; a command that sits on both
            // bars is loaded once.
            if (id == 0 || id == kFolderBoxSlot || icons.count(id))
                continue;
            if (!res::ToolbarImageLoads(id, image))
                return false;
            icons[id] = res::ToolbarIcon(id);
        }
    }
    // The tip on display may belong to a button that is about to go.
    tips_->Hide();
    for (QToolBar* bar : {toolbar1_, toolbar2_}) {
        // clear() takes actions off the bar without deleting them. Separators made by addSeparator
        // have the bar as parent and would pile up with each size change, while command actions
        // belong to the window and must survive.
        const QList<QAction*> old = bar->actions();
        bar->clear();
        for (QAction* a : old)
            if (a->isSeparator() && a->parent() == bar)
                delete a;
        bar->setIconSize(image);
    }
    // Every id with a picture must be in the table by now, because the result of Action is used
    // without a null test.
    for (auto& [id, icon] : icons)
        Action(id)->setIcon(icon);
    for (int n = 1; n <= 2; ++n) {
        QToolBar* bar = Toolbar(n);
        for (unsigned id : ToolbarSlots(n, large)) {
            if (id == 0) {
                bar->addSeparator();
            } else {
                bar->addAction(Action(id));
            }
        }
        for (QToolButton* b : bar->findChildren<QToolButton*>()) {
            // Leaves out buttons that carry no command, such as the bar's own overflow button, so
            // they keep their natural size.
            if (b->defaultAction() && b->defaultAction()->property("commandId").toUInt() != 0 &&
                b->defaultAction() != Action(kFolderBoxSlot)) {
                b->setFixedSize(button);
                b->setToolTip(QString());  // tips are our own
            }
        }
        qt::NameToolButtons(*bar);
        // A rebuild creates new buttons, so naming and watching are repeated each time.
        tips_->Watch(bar);
    }
    return true;
}

void MainFrame::BuildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setFont(owner_.SmallListFont().font);
    bar->setSizeGripEnabled(true);
    messagePane_ = new QLabel(qt::ToQ(res::String(res::kIdlePrompt)));
    messagePane_->setObjectName("messagePane");
    // The stretch of 1 gives this pane the width that the permanent widgets to its right leave
    // over.
    bar->addWidget(messagePane_, 1);
    auto spacer = [bar] {
        auto* w = new QWidget;
        w->setFixedWidth(1);
        bar->addPermanentWidget(w);
    };
    const QFontMetrics fm(owner_.SmallListFont().font);
    spacer();
    indicator_ = new QLabel("No Connect");
    indicator_->setObjectName("connectionIndicator");
    indicator_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Measured for "No Connect" so that the pane does not shrink when UpdateCommandUI changes the
    // text to "Connected".
    indicator_->setMinimumWidth(fm.horizontalAdvance("No Connect") + 8);
    bar->addPermanentWidget(indicator_);
    spacer();
    // Lock-key panes: the desktop does not report lock states here, so they
    // stay blank as while the keys are off.
    for (const char* key : {"CAPS", "NUM", "SCRL"}) {
        auto* l = new QLabel;
        l->setObjectName(QString("indicator") + key);
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setFixedWidth(fm.horizontalAdvance(key) + 8);
        bar->addPermanentWidget(l);
    }
    spacer();
}

// Creates the panes without a parent; the splitters adopt them through addWidget, and
// setCentralWidget hands the whole tree to the window.
void MainFrame::BuildPanes() {
    folderPane_ = new CForderView(Handle());
    QPalette pal = folderPane_->palette();
    pal.setColor(QPalette::Window, kPaneGray);
    folderPane_->setPalette(pal);
    folderPane_->setAutoFillBackground(true);
    connect(folderPane_, &CForderView::contextMenuWanted, this, &MainFrame::ShowFolderMenu);

    QWidget* list = panes_->MailList();
    QWidget* body = panes_->Body();
    listFrame_ = PaneFrame(list, "listPane");
    bodyFrame_ = PaneFrame(body, "bodyPane");
    // Scroll areas report context-menu points in their viewport.
    auto area = [](QWidget* w) -> QWidget* {
        auto* scroll = qobject_cast<QAbstractScrollArea*>(w);
        return scroll ? scroll->viewport() : w;
    };
    QWidget* listArea = area(list);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QWidget::customContextMenuRequested, this,
            [this, listArea](const QPoint& p) { ShowMailListMenu(listArea->mapToGlobal(p)); });
    body->setContextMenuPolicy(Qt::CustomContextMenu);
    QWidget* bodyArea = area(body);
    connect(body, &QWidget::customContextMenuRequested, this,
            [this, bodyArea](const QPoint& p) { ShowBodyMenu(bodyArea->mapToGlobal(p)); });
    // Mouse events of a scroll area go to its viewport, so eventFilter has to sit there to see
    // double clicks.
    bodyArea->installEventFilter(this);

    // ApplyPaneSizes tests the same value and must agree with this branch on which splitter
    // divides which panes.
    if (Settings().FrameTypeAtStart() != 0) {
        // Style 2: folder pane and mail list side by side above the body.
        outer_ = new QSplitter(Qt::Vertical);
        inner_ = new QSplitter(Qt::Horizontal);
        inner_->addWidget(folderPane_);
        inner_->addWidget(listFrame_);
        outer_->addWidget(inner_);
        outer_->addWidget(bodyFrame_);
    } else {
        // Style 1: folder pane the full height at the left.
        outer_ = new QSplitter(Qt::Horizontal);
        inner_ = new QSplitter(Qt::Vertical);
        outer_->addWidget(folderPane_);
        inner_->addWidget(listFrame_);
        inner_->addWidget(bodyFrame_);
        outer_->addWidget(inner_);
    }
    outer_->setObjectName("outerSplitter");
    inner_->setObjectName("innerSplitter");
    // The first part keeps its size when the window grows and the second takes the extra space;
    // neither can be dragged down to nothing.
    for (QSplitter* sp : {outer_, inner_}) {
        sp->setChildrenCollapsible(false);
        sp->setStretchFactor(0, 0);
        sp->setStretchFactor(1, 1);
    }
    setCentralWidget(outer_);
}

QWidget* MainFrame::FolderPaneFrame() const {
    // The folder pane is not wrapped by PaneFrame, so it stands for its own frame.
    return folderPane_;
}
QWidget* MainFrame::ListPaneFrame() const {
    return listFrame_;
}

// Gives the first part of a splitter the stored size plus 2 and the second the rest. With a stored
// 200, a width of 800 and a handle of 5, the parts are 202 and 800 - 202 - 5 = 593. The rest never
// drops below 1, even in a window too small for the stored size.
void MainFrame::ApplyPaneSizes() {
    const int folder = Settings().Get(IntSetting::ForderWindowSize) + 2;
    const int listH = Settings().Get(IntSetting::MailListWindowSize) + 2;
    auto split = [](QSplitter* sp, int first) {
        const int total = sp->orientation() == Qt::Horizontal ? sp->width() : sp->height();
        const int rest = std::max(1, total - first - sp->handleWidth());
        sp->setSizes({first, rest});
    };
    if (Settings().FrameTypeAtStart() != 0) {
        split(outer_, listH);
        split(inner_, folder);
    } else {
        split(outer_, folder);
        split(inner_, listH);
    }
}

void MainFrame::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // The splitters have their real extent only once the window is laid out for showing. Later
    // shows skip this, so sizes the user has dragged are kept.
    if (!sizesApplied_) {
        sizesApplied_ = true;
        ApplyPaneSizes();
    }
}

// Gives the values in the form Create takes back: a position for move() and a size for resize().
// While the window is maximized, minimized or full screen, its normal rectangle is used instead of
// the current one.
FramePlacement MainFrame::Placement() const {
    FramePlacement p;
    const QRect normal =
        (isMaximized() || isMinimized() || isFullScreen()) ? normalGeometry() : geometry();
    // geometry() leaves out the title bar and border, pos() includes them. With a client left edge
    // at 104 and pos() at 100 the offset is 4, and subtracting it gives back 100; without that the
    // window would creep at each restart.
    const QPoint frameOffset = geometry().topLeft() - pos();
    p.left = normal.left() - frameOffset.x();
    p.top = normal.top() - frameOffset.y();
    p.width = normal.width();
    p.height = normal.height();
    p.folderPaneWidth = folderPane_->width();
    p.listPaneHeight = listFrame_->height();
    return p;
}

// Gives null for an id that is not in the table.
QAction* MainFrame::Action(unsigned id) const {
    auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

std::string MainFrame::FolderNameAt(int position) {
    return folderPane_->FolderAt(position);
}

int MainFrame::MailSortType() const {
    return owner_.Settings().Get(IntSetting::MailSortType);
}

void MainFrame::SetMailSortType(int order) {
    owner_.Settings().Set(IntSetting::MailSortType, order);
}

void MainFrame::SetTitle(const std::string& sjis) {
    setWindowTitle(qt::ToQ(sjis));
}

std::string MainFrame::Title() const {
    return qt::FromQ(windowTitle());
}

void MainFrame::SetStatusText(const std::string& sjis) {
    // A temporary message, such as a menu item's status tip, covers the message pane; clearing it
    // makes the new text visible at once.
    statusBar()->clearMessage();
    messagePane_->setText(qt::ToQ(sjis));
    emit statusTextChanged();
}

// Collects what CommandEnabled and CommandChecked decide by. With no folder open, the message
// count is 0 and the key table, attachment, HTML and outbox flags are false.
CommandContext MainFrame::Context() const {
    CommandContext c;
    SettingsStore& s = owner_.Settings();
    store::MailStore& folder = owner_.CurrentFolder();
    c.connectionState = s.ConnectionState();
    c.count = folder.IsOpen() ? folder.Count() : 0;
    c.selected = panes_->SelectedCount();
    c.caret = panes_->Caret();
    // Uses c.count, so the count has to be set before this.
    c.hasKeysTable = folder.IsOpen() && HasKeysTableFor(c.count);
    c.bodySelection = panes_->BodyHasSelection();
    c.databaseLoaded = owner_.DatabaseLoaded();
    c.listMode = owner_.ComposeListMode();
    c.recipientsNotEmpty = owner_.RecipientsNotEmpty();
    c.shownHasAttachments = folder.IsOpen() && panes_->ShownAttachmentCount() > 0;
    c.shownHasHtml = folder.IsOpen() && panes_->ShownHasHtml();
    c.openFolderIsOutbox =
        folder.IsOpen() && folder.FolderName() == store::SystemFolderName(store::kOutbox);
    c.dataBaseSet = s.IsDatabaseSet();
    c.useLocal = s.Get(IntSetting::UseLocal) != 0;
    c.imapAccount = s.IsImap();
    c.mailSortType = s.Get(IntSetting::MailSortType);
    c.readerDispFont = s.Get(IntSetting::ReaderDispFont);
    c.toolBarType = s.Get(IntSetting::ToolBarType);
    return c;
}

void MainFrame::UpdateCommandUI() {
    // A call made before BuildActions has nothing to update.
    if (actions_.empty())
        return;
    const CommandContext c = Context();
    for (auto& [id, action] : actions_) {
        // The folder box shares the table but is not a command, so its state is left alone.
        if (id == kFolderBoxSlot)
            continue;
        action->setEnabled(CommandEnabled(id, c));
        // Qt flips a checkable action's tick by itself when it is clicked; this puts the tick back
        // in line with the actual state.
        if (CommandHasCheck(id))
            action->setChecked(CommandChecked(id, c));
    }
    if (indicator_)
        indicator_->setText(c.connectionState != 0 ? "Connected" : "No Connect");
}

// Queues the command instead of running it: it returns through event and HandleMessage once the
// current event has been dealt with.
void MainFrame::PostCommand(unsigned id) {
    PostToWindow(Handle(), kCommandMessage, id, 0);
}

bool MainFrame::event(QEvent* e) {
    if (e->type() == qt::PostedEvent::Type()) {
        HandleMessage(static_cast<qt::PostedEvent*>(e)->Message());
        return true;
    }
    return QMainWindow::event(e);
}

void MainFrame::HandleMessage(const PostedMessage& m) {
    // Going through intptr_t keeps the sign, so a parameter posted as -1 arrives as -1 and not as
    // a huge position.
    const int w = static_cast<int>(static_cast<intptr_t>(m.wParam));
    switch (m.message) {
        case kCommandMessage:
            ExecuteCommand(static_cast<unsigned>(m.wParam));
            break;
        case MSG_RELOAD_FOLDERS:
            ReloadFolders();
            break;
        // The reading seam: these three messages belong to the reading panes.
        case MSG_OPEN_FOLDER: {
            // The name and the already-shown test are taken before OpenFolder, which may change
            // the current folder. Opening the folder that is already current reports nothing to
            // the status line.
            const std::string wanted = FolderNameAt(w);
            const bool shown = wanted == CurrentFolder().FolderName();
            panes_->OpenFolder(w, static_cast<int>(m.lParam));
            if (!shown)
                ReportFolderOpen(CurrentFolder(), wanted,
                                 [this](const std::string& t) { SetStatusText(t); });
            break;
        }
        case MSG_LIST_LOADED:
            panes_->ListLoaded(w);
            break;
        case MSG_SHOW_MAIL:
            panes_->ShowMail(w);
            break;
        default:
            // Other messages go to the handler registered for their number; one without a handler
            // is dropped.
            if (auto it = messageHandlers_.find(m.message); it != messageHandlers_.end())
                it->second(m);
            break;
    }
}

bool MainFrame::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::MouseButtonDblClick) {
        // A double click in the message body opens the selected URL.
        PostCommand(cmd::kOpenUrl);
    }
    // The event is passed on, so the body view still does its own double-click selection. As the
    // command was only posted, it runs after that and finds the selection in place.
    return QMainWindow::eventFilter(watched, e);
}

// A refusal by QueryClose leaves the window open and saves nothing. Otherwise the settings are
// saved before the close is accepted, while the window still has its size and panes.
void MainFrame::closeEvent(QCloseEvent* e) {
    if (!owner_.QueryClose()) {
        e->ignore();
        return;
    }
    owner_.SaveAllSettings();
    tips_->Hide();
    e->accept();
}

bool MainFrame::SetToolbarSize(bool large) {
    // The setting is written only after the rebuild has worked, so a failure keeps both the old
    // bars and the old value.
    if (!BuildToolbars(large))
        return false;
    Settings().Set(IntSetting::ToolBarType, large ? 1 : 0);
    UpdateCommandUI();
    return true;
}

void MainFrame::SetListFontSize(bool large) {
    Settings().Set(IntSetting::ReaderDispFont, large ? 1 : 0);
    // listFont_ is a copy of the chosen font, and both panes must get it, or folder pane and mail
    // list would differ in size.
    listFont_ = large ? owner_.LargeListFont() : owner_.SmallListFont();
    folderPane_->SetListFont(listFont_);
    panes_->SetListFont(listFont_);
}

void MainFrame::ApplyBodyStyle() {
    panes_->SetBodyStyle(BodyStyleOf(Settings()), Settings().ShowsBodyImages());
}

// Reads the folder list anew and fills the pane and the folder box from it. Without a home
// directory both end up empty.
void MainFrame::ReloadFolders() {
    const std::string home = Settings().HomeDir();
    store::FolderList list;
    if (!home.empty())
        list.Reload(store::HomeLayout(home));
    folderPane_->Fill(home.empty() ? std::vector<std::string>{} : list.Names());
    store::MailStore& folder = CurrentFolder();
    // Fill has replaced the entries, so the open folder is looked up by name, as its position may
    // have moved.
    if (folder.IsOpen())
        folderPane_->Select(folderPane_->Find(folder.FolderName()));

    // Kept aside because clear() also wipes what the user has typed.
    const QString text = folderBox_->currentText();
    folderBox_->clear();
    if (!home.empty())
        for (const std::string& n : list.FolderBoxNames())
            folderBox_->addItem(qt::ToQ(n));
    // Filling the list picks no entry: the box keeps the text it had.
    folderBox_->setCurrentIndex(-1);
    // Has to come last: setting the index to -1 empties the edit field.
    folderBox_->setEditText(text);
}

void MainFrame::CloseCurrentFolder() {
    CurrentFolder().Close();
    panes_->Clear();
}

// Switches every item of a menu, submenus included. The command actions are shared, so the menu
// bar and toolbars are affected too until the next UpdateCommandUI.
void MainFrame::SetMenuEnabled(QMenu* menu, bool enabled) {
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            continue;
        if (a->menu()) {
            SetMenuEnabled(a->menu(), enabled);
            a->menu()->setEnabled(enabled);
        } else {
            a->setEnabled(enabled);
        }
    }
}

// The caller owns the menu. The callers here hold it in a unique_ptr, which deletes it after use
// instead of leaving it to the parent window.
QMenu* MainFrame::BuildContextMenu(const std::vector<MenuNode>& nodes, QWidget* parent) {
    auto* menu = new QMenu(parent);
    AddMenuNodes(menu, nodes);
    return menu;
}

void MainFrame::RunMenu(QMenu& menu, const QPoint& pos) {
    // An installed runner takes the place of exec(), which blocks until the menu closes.
    if (menuRunner_) {
        menuRunner_(menu, pos);
    } else {
        menu.exec(pos);
    }
    // Undoes what SetMenuEnabled did to the shared actions; without it an empty list would leave
    // toolbar buttons disabled after the menu closes.
    UpdateCommandUI();
}

void MainFrame::ShowMailListMenu(const QPoint& globalPos) {
    std::unique_ptr<QMenu> menu(BuildContextMenu(MailListMenu(), this));
    menu->setObjectName("mailListMenu");
    // Must precede SetMenuEnabled, since it would switch items back on. The same order holds in
    // the other two context menus.
    UpdateCommandUI();
    if (panes_->LineCount() == 0)
        SetMenuEnabled(menu.get(), false);
    RunMenu(*menu, globalPos);
}

void MainFrame::ShowBodyMenu(const QPoint& globalPos) {
    std::unique_ptr<QMenu> menu(BuildContextMenu(BodyMenu(), this));
    menu->setObjectName("bodyMenu");
    UpdateCommandUI();
    // Goes by the number of messages in the open folder, not by whether a body is shown.
    if (Context().count == 0)
        SetMenuEnabled(menu.get(), false);
    RunMenu(*menu, globalPos);
}

void MainFrame::ShowFolderMenu(const QPoint& globalPos) {
    std::unique_ptr<QMenu> menu(BuildContextMenu(FolderPaneMenu(), this));
    menu->setObjectName("folderMenu");
    UpdateCommandUI();
    if (folderPane_->Count() == 0)
        SetMenuEnabled(menu.get(), false);
    RunMenu(*menu, globalPos);
}

void MainFrame::FillFolderSendMenu(QMenu* menu) {
    // Keep the fixed items' enabled state (all off while the list is empty).
    const bool enabled = menu->actions().isEmpty() || menu->actions().front()->isEnabled();
    menu->clear();
    // These actions belong to the submenu and stay out of the table, so clear() deletes them and
    // UpdateCommandUI does not touch them.
    auto item = [this, menu, enabled](unsigned id, const QString& text) {
        QAction* a = menu->addAction(text);
        a->setProperty("commandId", id);
        a->setEnabled(enabled);
        connect(a, &QAction::triggered, this, [this, id] { ExecuteCommand(id); });
    };
    item(cmd::kSendToNewFolder, QString::fromUtf8("新規ﾌｫﾙﾀﾞ..."));
    menu->addSeparator();
    item(cmd::kSendToFirst, qt::ToQ(store::SystemFolderName(store::kInbox)));
    item(cmd::kSendToStorage, qt::ToQ(store::SystemFolderName(store::kStorage)));
    const int n = folderPane_ ? folderPane_->Count() : 0;
    // A user folder's id is its position after the system folders: the first gets kSendToUserFirst
    // + 0 and the third + 2. The ids hold only for the current order of the folder pane. Folders
    // beyond kSendMenuMax get no item.
    for (int i = 0; i < n - store::kSystemFolderCount && i < store::kSendMenuMax; ++i)
        item(cmd::kSendToUserFirst + i,
             qt::ToQ(folderPane_->FolderAt(i + store::kSystemFolderCount)));
}

}  // namespace mavo
