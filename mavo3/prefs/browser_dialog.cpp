/*
 * Asks for the path of a browser program, typed into an edit or picked through the common
 * file-open dialog. Browse writes its pick into the edit, so the edit's text is the one value that
 * Run reads after OK. Nothing is stored here; the caller gets the path or nothing.
 */
#include "mavo3/prefs/browser_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "mavo3/res/strings.h"
#include "mavo3/res/text_ids.h"
#include "platform/encoding.h"
#include "platform/qt/common_dialogs.h"
#include "platform/qt/dialog_kit.h"
#include "platform/qt/modal.h"
#include "platform/qt/text.h"
#include "platform/qt/window_handle.h"

namespace mavo::prefs {
namespace {

// The program filter, and every file: programs here have no extension.
std::string ProgramFilter() {
    // The filter is a list of name and pattern pairs ended by "||". One bar is dropped so that
    // another pair can follow: "A|*.x||" becomes "A|*.x|" and then takes the pair for every file.
    // The size check keeps the subtraction from wrapping on a shorter string.
    std::string f = res::String(res::kStrProgramFilter);
    if (f.size() >= 2 && f.compare(f.size() - 2, 2, "||") == 0)
        f.pop_back();
    return f + Utf8ToSjis("すべてのﾌｧｲﾙ|*||");
}

}  // namespace

BrowserDialog::BrowserDialog(QWidget* parent, const std::string& path, std::string homeDir)
    : QDialog(parent), home_(std::move(homeDir)) {
    setObjectName("BrowserDialog");
    setWindowTitle(QString::fromUtf8("ﾌﾞﾗｳｻﾞの登録"));
    auto* column = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    edit_ = new QLineEdit(this);
    edit_->setObjectName("browserPath");
    edit_->setText(qt::ToQ(path));
    edit_->selectAll();
    auto* browse = qt::MakeButton(QString::fromUtf8("参照(&B)..."), "browse", this);
    connect(browse, &QPushButton::clicked, this, [this] { Browse(); });
    row->addWidget(qt::LabelFor(edit_, QString::fromUtf8("使用ﾌﾞﾗｳｻﾞ:"), this));
    row->addWidget(edit_, 1);
    row->addWidget(browse);
    column->addLayout(row);
    column->addLayout(qt::OkCancel(*this).layout);
    edit_->setFocus();
}

std::optional<std::string> BrowserDialog::Run(QWidget* parent, const std::string& path,
                                              std::string homeDir) {
    BrowserDialog d(parent, path, std::move(homeDir));
    if (qt::ExecModal(d) != QDialog::Accepted)
        return std::nullopt;
    // An edit confirmed while empty returns an empty string, which differs from the nullopt of
    // Cancel.
    return qt::FromQ(d.Edit()->text());
}

void BrowserDialog::Browse() {
    qt::CommonDialogs::FileRequest r;
    r.owner = qt::HandleOf(this);
    r.title = res::String(res::kStrProgramTitle);
    r.filter = ProgramFilter();
    // Browsing starts from the directory given to the constructor, whatever path the edit holds.
    r.initialDir = home_;
    r.mustExist = true;
    // Without a chosen file the edit keeps its text.
    if (std::optional<std::string> path = qt::Dialogs().OpenFile(r))
        edit_->setText(qt::ToQ(*path));
}

}  // namespace mavo::prefs
