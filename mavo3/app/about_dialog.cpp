/*
 * Builds a small dialog from an icon resource and two string resources, with the icon beside the
 * text, and runs it modally as a local object that is gone when Run returns.
 */
#include "mavo3/app/about_dialog.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

#include "mavo3/res/strings.h"
#include "mavo3/res/text_ids.h"
#include "platform/qt/dialog_kit.h"
#include "platform/qt/modal.h"
#include "platform/qt/text.h"

namespace mavo {

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("AboutDialog");
    setWindowTitle(QString::fromUtf8("Mavo3のﾊﾞｰｼﾞｮﾝ情報"));
    auto* icon = new QLabel(this);
    icon->setPixmap(QIcon(":/mavo3/icons/mavo3.svg").pixmap(32, 32));
    auto* title = new QLabel(qt::ToQ(res::String(res::kProgramTitle)), this);
    title->setObjectName("title");
    auto* version = new QLabel(qt::ToQ(res::String(res::kProgramVersion)), this);
    version->setObjectName("version");
    // The inner layouts start without a parent; addLayout passes them to the outer one, which
    // belongs to the dialog.
    auto* lines = new QVBoxLayout;
    lines->addWidget(title);
    lines->addWidget(version);
    auto* top = new QHBoxLayout;
    // Keeps the icon level with the title instead of centred against both lines.
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(lines);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(qt::OkOnly(*this).layout);
}

void AboutDialog::Run(QWidget* parent) {
    AboutDialog dialog(parent);
    qt::ExecModal(dialog);
}

}  // namespace mavo
