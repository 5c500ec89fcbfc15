/*
 * Shows the connection, database and mail settings in one modal window and stores them once OK is
 * accepted. RunEnvironmentCommand drives the sequence: FillEnvironment supplies the values, Run
 * shows them, accept holds the window open while CheckEnvironment finds a problem,
 * ApplyEnvironment stores the result, and the security probe follows before the messages. The
 * widgets hold the edited state until Values reads them, so Cancel discards what was typed in this
 * window. The settings pointer is borrowed, for the advanced dialog and for the state of the POP3
 * boxes, and must stay valid while the dialog is open.
 */
#include "mavo3/app/environment_dialog.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>
#include <string>

#include "mavo3/app/advanced_settings_dialog.h"
#include "mavo3/app/field_check.h"
#include "mavo3/app/first_start_security.h"
#include "mavo3/app/message_box.h"
#include "mavo3/res/text_ids.h"
#include "platform/qt/dialog_kit.h"
#include "platform/qt/modal.h"
#include "platform/qt/off_gui_thread.h"
#include "platform/qt/text.h"
#include "platform/ui.h"

namespace mavo {
namespace {

QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QLineEdit* Edit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

}  // namespace

EnvironmentDialog::EnvironmentDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("EnvironmentDialog");
    setWindowTitle(U("環境設定"));
    auto* form = new QFormLayout;
    server_ = Edit(this, "server");
    userName_ = Edit(this, "userName");
    homeDir_ = Edit(this, "homeDir");
    dataBase_ = Edit(this, "dataBase");
    mailAdr_ = Edit(this, "mailAdr");
    realName_ = Edit(this, "realUserName");
    useLocal_ = new QCheckBox(U("ﾛｰｶﾙﾃﾞｰﾀを使用"), this);
    useLocal_->setObjectName("useLocal");
    form->addRow(U("ｻｰﾊﾞｰ(&S)"), server_);
    form->addRow(U("ﾛｸﾞｲﾝ名(&L)"), userName_);
    form->addRow(U("ﾎｰﾑﾃﾞｨﾚｸﾄﾘ(&H)"), homeDir_);
    form->addRow(U("ﾃﾞｰﾀﾍﾞｰｽ(&D)"), dataBase_);
    form->addRow(QString(), useLocal_);
    form->addRow(U("ﾒｰﾙｱﾄﾞﾚｽ(&R)"), mailAdr_);
    form->addRow(U("本名(&N)"), realName_);

    // The group box is the parent of the three radio buttons, and Qt makes radio buttons with one
    // parent exclusive, so checking one clears the others.
    auto* codes = new QGroupBox(this);
    auto* codesLayout = new QHBoxLayout(codes);
    euc_ = new QRadioButton(U("EUCｺｰﾄﾞ(&U)"), codes);
    jis_ = new QRadioButton(U("JISｺｰﾄﾞ(&J)"), codes);
    sjis_ = new QRadioButton(U("SJISｺｰﾄﾞ(&I)"), codes);
    euc_->setObjectName("codeEuc");
    jis_->setObjectName("codeJis");
    sjis_->setObjectName("codeSjis");
    codesLayout->addWidget(euc_);
    codesLayout->addWidget(jis_);
    codesLayout->addWidget(sjis_);

    auto* intervalRow = new QHBoxLayout;
    interval_ = Edit(this, "interval");
    interval_->setMaximumWidth(48);
    intervalRow->addWidget(qt::LabelFor(interval_, U("ﾒｰﾙ到着通知(&T)"), this));
    intervalRow->addWidget(interval_);
    intervalRow->addWidget(new QLabel(U("分毎"), this));
    intervalRow->addStretch();
    postTop_ = new QCheckBox(U("ﾒｰﾙが来たらﾎﾟｯﾌﾟｱｯﾌﾟ"), this);
    mailDel_ = new QCheckBox(U("ﾎｽﾄのﾒｰﾙは削除する"), this);
    mailRead_ = new QCheckBox(U("既読ﾒｰﾙも読み込む"), this);
    postTop_->setObjectName("postTop");
    mailDel_->setObjectName("mailDel");
    mailRead_->setObjectName("mailRead");
    auto* imapNote = new QLabel(U("IMAPのｱｶｳﾝﾄには、上の2つの設定は使われません。"), this);
    imapNote->setObjectName("imapNote");
    qt::NameControl(imapNote, imapNote->text());

    advanced_ = qt::MakeButton(U("詳細設定(&A)..."), "advanced", this);
    advanced_->setEnabled(false);
    // The advanced dialog may have changed the mail protocol, so ShowProtocol runs again when it
    // returns true.
    connect(advanced_, &QPushButton::clicked, this, [this] {
        if (settings_ && AdvancedSettingsDialog::Run(this, *settings_))
            ShowProtocol();
    });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(codes);
    layout->addLayout(intervalRow);
    layout->addWidget(postTop_);
    layout->addWidget(mailDel_);
    layout->addWidget(mailRead_);
    layout->addWidget(imapNote);
    layout->addLayout(qt::OkCancel(*this, {advanced_}).layout);
    qt::NameControls(*this);
}

void EnvironmentDialog::SetAdvancedSettings(SettingsStore* settings) {
    settings_ = settings;
    advanced_->setEnabled(settings != nullptr);
    ShowProtocol();
}

void EnvironmentDialog::ShowProtocol() {
    // Deleting on the host and receiving read mail are POP3's choices.
    const bool pop3 = !settings_ || !settings_->IsImap();
    // Just the enabled state changes. The check marks stay, so Values still returns them and an
    // IMAP account keeps its stored POP3 choices.
    mailDel_->setEnabled(pop3);
    mailRead_->setEnabled(pop3);
}

// A mail code other than 0 or 2 selects JIS, so a stored 7 shows as JIS and Values returns it as
// 1.
void EnvironmentDialog::SetValues(const EnvironmentValues& v) {
    server_->setText(qt::ToQ(v.server));
    userName_->setText(qt::ToQ(v.userName));
    homeDir_->setText(qt::PathToQ(v.homeDir));
    dataBase_->setText(qt::ToQ(v.dataBase));
    mailAdr_->setText(qt::ToQ(v.mailAdr));
    realName_->setText(qt::TextToQ(v.realUserName));
    interval_->setText(qt::ToQ(v.interval));
    useLocal_->setChecked(v.useLocal);
    postTop_->setChecked(v.postTop);
    mailDel_->setChecked(v.mailDel);
    mailRead_->setChecked(v.mailRead);
    (v.mailCode == 0 ? euc_ : v.mailCode == 2 ? sjis_ : jis_)->setChecked(true);
}

// The home directory and the real name use their own conversions, the counterparts of those in
// SetValues. Each pair must stay matched, or a text could change on the way through without being
// edited.
EnvironmentValues EnvironmentDialog::Values() const {
    EnvironmentValues v;
    v.server = FieldText(server_);
    v.userName = FieldText(userName_);
    v.homeDir = qt::PathFromQ(homeDir_->text());
    v.dataBase = FieldText(dataBase_);
    v.mailAdr = FieldText(mailAdr_);
    v.realUserName = KeptFieldText(realName_);
    v.interval = FieldText(interval_);
    v.useLocal = useLocal_->isChecked();
    v.postTop = postTop_->isChecked();
    v.mailDel = mailDel_->isChecked();
    v.mailRead = mailRead_->isChecked();
    v.mailCode = euc_->isChecked() ? 0 : sjis_->isChecked() ? 2 : 1;
    return v;
}

// accept hands the result to RefuseField, so a new EnvField needs a case here.
QWidget* EnvironmentDialog::FieldWidget(EnvField f) const {
    switch (f) {
        case EnvField::Interval:
            return interval_;
        case EnvField::HomeDir:
            return homeDir_;
        case EnvField::Server:
            return server_;
        case EnvField::RealUserName:
            return realName_;
        case EnvField::DataBase:
            return dataBase_;
        case EnvField::UserName:
            return userName_;
        case EnvField::MailAdr:
            return mailAdr_;
    }
    return nullptr;
}

// QDialog::accept is what closes the window, so returning before it leaves the dialog open with
// the typed text intact.
void EnvironmentDialog::accept() {
    if (std::optional<FieldProblem> p = CheckEnvironment(Values())) {
        qt::RefuseField(FieldWidget(p->field), p->message);
        return;
    }
    QDialog::accept();
}

std::optional<EnvironmentValues> EnvironmentDialog::Run(QWidget* parent,
                                                        const EnvironmentValues& shown,
                                                        SettingsStore* settings) {
    EnvironmentDialog dialog(parent);
    dialog.SetValues(shown);
    dialog.SetAdvancedSettings(settings);
    // One dialog object serves all rounds, so the other fields keep what was typed when the window
    // comes back.
    for (;;) {
        const int result = qt::ExecModal(dialog);
        // Tested before the result, so Cancel with an empty home directory brings the window back
        // too. CheckEnvironment limits just the greatest length and lets an empty one through.
        if (dialog.homeDir_->text().isEmpty()) {
            AppMessageBoxId(res::kMsgNoHomeDir, MB_OK);
            continue;
        }
        if (result != QDialog::Accepted)
            return std::nullopt;
        return dialog.Values();
    }
}

// A new profile's first server: STARTTLS where the server offers it, asked
// with the window disabled while it keeps painting.
static void ProbeAtFirstServer(QWidget* parent, SettingsStore& settings,
                               const std::string& serverBefore) {
    // ProbeSecurityAtFirstServer makes the same test. Making it here first keeps the window from
    // being disabled when no probe is due.
    if (!WantsSecurityProbe(settings.Security(), serverBefore, settings.Server()))
        return;
    // Events still run during the probe, so input is blocked to keep a second command from
    // changing the settings meanwhile.
    if (parent)
        parent->setEnabled(false);
    ProbeSecurityAtFirstServer(settings, serverBefore, [](const std::function<int16_t()>& call) {
        return qt::RunOffGuiThread(call);
    });
    if (parent)
        parent->setEnabled(true);
}

bool RunEnvironmentCommand(QWidget* parent, SettingsStore& settings, bool databaseLoaded) {
    const EnvironmentValues shown = FillEnvironment(settings);
    std::optional<EnvironmentValues> entered = EnvironmentDialog::Run(parent, shown, &settings);
    if (!entered)
        return false;
    const EnvironmentOutcome out = ApplyEnvironment(settings, shown, *entered, databaseLoaded);
    // Has to follow ApplyEnvironment: the probe reads the new server from the settings, while
    // shown.server still holds the earlier one. An empty name before and a filled one now count as
    // the first server.
    ProbeAtFirstServer(parent, settings, shown.server);
    if (out.deferred)
        AppMessageBoxId(res::kMsgConnectionDeferred, MB_OK);
    if (out.databaseDeferred)
        AppMessageBoxId(res::kMsgDatabaseDeferred, MB_OK);
    return out.reloadFolders;
}

}  // namespace mavo
