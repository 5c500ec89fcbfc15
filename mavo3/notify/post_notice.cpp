/*
 * Builds and refreshes the notice box: the constructor and Update both feed the running total
 * first and then let Fill write the two texts from it. Closing by either button goes through
 * done(), so the owner hears of it by the finished signal and deletes the box.
 */
#include "mavo3/notify/post_notice.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>

#include "platform/qt/dialog_kit.h"
#include "platform/qt/text.h"

namespace mavo::notify {

PostNotice::PostNotice(const std::string& name, int newMail, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), name_(name) {
    setObjectName("PostNotice");
    setWindowTitle(QStringLiteral("Mavo3ﾎﾟｽﾄからのお知らせ"));
    qt::NameControl(this, windowTitle());
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose, false);
    message_ = new QLabel(this);
    message_->setObjectName("message");
    totalText_ = new QLabel(this);
    totalText_->setObjectName("total");
    read_ = qt::MakeButton(QStringLiteral("読込(&R)"), "read", this);
    ok_ = qt::MakeButton(QStringLiteral("OK"), "ok", this);
    ok_->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(read_);
    buttons->addWidget(ok_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(message_);
    layout->addWidget(totalText_);
    layout->addLayout(buttons);

    connect(ok_, &QPushButton::clicked, this, [this] { done(kOkButton); });
    connect(read_, &QPushButton::clicked, this, [this] {
        // The box closes before the signal goes out. PostWindow::Open only raises a notice that is
        // still visible, so in the other order the button would not start a receive.
        done(kReadButton);
        emit ReadRequested();
    });

    // The total must be set before Fill reads it: opened with 2 and updated with 3, the box shows
    // 3 as latest and 5 as total.
    total_.Open(newMail);
    Fill(newMail);
    // The texts are in place by now, so the size that gets centred is the one that fits them.
    adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r = frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
}

void PostNotice::Update(int newMail) {
    total_.Add(newMail);
    Fill(newMail);
}

void PostNotice::Fill(int newMail) {
    message_->setText(qt::ToQ(NoticeMessage(name_, newMail)));
    message_->setAccessibleName(message_->text());  // a value, not a label
    totalText_->setText(qt::ToQ(NoticeTotal(total_.Total())));
    totalText_->setAccessibleName(totalText_->text());
}

}  // namespace mavo::notify
