/*
 * Edits the three external-editor settings: whether an editor is used, which program it is and how
 * its end is noticed. The constructor loads the controls from the store, UpdateEnabled ties them
 * to the check box, and accept writes them back. Nothing reaches the store before accept, so
 * closing the dialog any other way leaves the settings alone.
 */
#include "mavo3/app/editor_settings_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "mavo3/app/main_frame.h"
#include "mavo3/app/mavo_app.h"
#include "mavo3/res/command_ids.h"
#include "mavo3/res/strings.h"
#include "mavo3/res/text_ids.h"
#include "mavo3/settings/settings_store.h"
#include "platform/qt/common_dialogs.h"
#include "platform/qt/dialog_kit.h"
#include "platform/qt/modal.h"
#include "platform/qt/text.h"
#include "platform/qt/window_handle.h"

namespace mavo {
EditorSettingsDialog::EditorSettingsDialog(SettingsStore& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
    setObjectName("EditorSettingsDialog");
    setWindowTitle(QStringLiteral("外部ｴﾃﾞｨﾀの設定"));
    use_ = new QCheckBox(QStringLiteral("電文作成に外部ｴﾃﾞｨﾀを使用"));
    use_->setObjectName("useEditor");
    use_->setChecked(settings_.Get(IntSetting::UseExtEditor) != 0);
    editor_ = new QLineEdit(qt::ToQ(settings_.Get(StrSetting::Editor)));
    editor_->setObjectName("editor");
    QLabel* label = qt::LabelFor(editor_, QStringLiteral("使用ｴﾃﾞｨﾀ:"));
    label_ = label;
    browse_ = qt::MakeButton(QStringLiteral("参照(&B)..."), "browse");
    end_ = new QGroupBox(QStringLiteral("ｴﾃﾞｨﾀ終了判定"));
    end_->setObjectName("editorEnd");
    automatic_ = new QRadioButton(QStringLiteral("自動(&A)"));
    automatic_->setObjectName("automatic");
    // This button is chosen when EdtAutoChk is not 0, against what the setting's name suggests; 0
    // chooses the automatic one.
    manual_ = new QRadioButton(QStringLiteral("手動(&M)"));
    manual_->setObjectName("manual");
    (settings_.Get(IntSetting::EdtAutoChk) != 0 ? manual_ : automatic_)->setChecked(true);
    auto* endLayout = new QHBoxLayout(end_);
    endLayout->addWidget(automatic_);
    endLayout->addWidget(manual_);

    auto* help = new QLabel(QStringLiteral(
        "空欄、または見つからないﾌﾟﾛｸﾞﾗﾑの場合はﾃﾞｽｸﾄｯﾌﾟ標準のﾃｷｽﾄｴﾃﾞｨﾀを使います。\n"
        "起動済みのｴﾃﾞｨﾀにﾌｧｲﾙを渡してすぐ終了するｴﾃﾞｨﾀでは、自動判定は編集の終わりを"
        "知ることができません。その場合は「手動」を選び、編集を終えてからOKを選択してください。"));
    help->setWordWrap(true);
    help->setObjectName("help");

    // Connected after the box got its first state, so loading the settings does not fire the slot.
    // The call to UpdateEnabled at the end of the constructor makes up for that.
    connect(use_, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
    connect(browse_, &QPushButton::clicked, this, [this] { OnBrowse(); });

    // Controls made above without a parent come to belong to the dialog when they are added to its
    // layout, and are deleted with it.
    auto* column = new QVBoxLayout(this);
    column->addWidget(use_);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(editor_, 1);
    row->addWidget(browse_);
    column->addLayout(row);
    column->addWidget(end_);
    column->addWidget(help);
    column->addLayout(qt::OkCancel(*this).layout);
    qt::NameControls(*this);
    UpdateEnabled();
}

void EditorSettingsDialog::UpdateEnabled() {
    const bool on = use_->isChecked();
    // The check box and the help text are left out and stay usable. Disabling clears nothing, so a
    // program name typed earlier is kept. The casts give the braced list a single element type.
    for (QWidget* w : {static_cast<QWidget*>(editor_), static_cast<QWidget*>(browse_),
                       static_cast<QWidget*>(automatic_), static_cast<QWidget*>(manual_), label_,
                       static_cast<QWidget*>(end_)})
        w->setEnabled(on);
}

void EditorSettingsDialog::OnBrowse() {
    qt::CommonDialogs::FileRequest r;
    r.owner = qt::HandleOf(this);
    r.title = res::String(res::kStrProgramTitle);
    // Programs here have no extension to filter by.
    r.filter = res::Sjis("ﾌﾟﾛｸﾞﾗﾑ|*||");
    r.initialDir = settings_.HomeDir();
    r.mustExist = true;
    // A cancelled file dialog returns nothing and the old text stays. In both cases the field ends
    // up selected and focused, so typing replaces its contents.
    if (auto path = qt::Dialogs().OpenFile(r))
        editor_->setText(qt::PathToQ(*path));
    editor_->selectAll();
    editor_->setFocus();
}

void EditorSettingsDialog::accept() {
    // All three values are written even when the box is off, so the program and the end mode are
    // still there when the editor is switched on again.
    settings_.Set(StrSetting::Editor, qt::FromQ(editor_->text()));
    settings_.Set(IntSetting::UseExtEditor, use_->isChecked() ? 1 : 0);
    // 1 stands for manual and 0 for automatic, matching how the constructor reads the value.
    settings_.Set(IntSetting::EdtAutoChk, manual_->isChecked() ? 1 : 0);
    QDialog::accept();
}

void RegisterEditorSettingsCommand(MainFrame& frame, MavoApp& owner,
                                   std::map<unsigned, std::function<void()>>& handlers) {
    handlers[cmd::kExternalEditor] = [&frame, &owner] {
        // A new dialog for each call, so it shows the settings as they stand at that moment.
        EditorSettingsDialog d(owner.Settings(), &frame);
        qt::ExecModal(d);
    };
}

}  // namespace mavo
