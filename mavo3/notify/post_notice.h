// Dialog 1555 "Mavo3ﾎﾟｽﾄからのお知らせ": the modeless notice of new mail with
// the user's name, the latest number of new messages and a running total.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <string>

#include "mavo3/notify/mail_check.h"

namespace mavo::notify {

class PostNotice : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kReadButton = 1;  // "読込(&R)"
    static constexpr int kOkButton = 2;    // "OK"

    PostNotice(const std::string& name, int newMail, QWidget* parent);

    // A later check while the box is open.
    void Update(int newMail);
    int Total() const { return total_.Total(); }
    QLabel* MessageText() const { return message_; }  // control 1094
    QLabel* TotalText() const { return totalText_; }  // control 1104
    QPushButton* ReadButton() const { return read_; }
    QPushButton* OkButton() const { return ok_; }

  signals:
    // "読込(&R)": the box has closed and the mail is to be read.
    void ReadRequested();

  private:
    void Fill(int newMail);

    std::string name_;
    NoticeTotalCount total_;
    QLabel *message_, *totalText_;
    QPushButton *read_, *ok_;
};

}  // namespace mavo::notify
