// The recipients list's dialogs: the list (120) with its delete button, the
// typed address (117), and the progress of per-person sending (119) with its
// stop button.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <functional>

namespace mavo::compose {

class RecipientsList;

// Dialog 120 "宛先ﾘｽﾄ - %d名": removes the selected entries from the list.
class RecipientsListDialog : public QDialog {
    Q_OBJECT
  public:
    RecipientsListDialog(RecipientsList& list, QWidget* parent = nullptr);
    QListWidget* List() const { return view_; }
    void OnDelete();

  private:
    void Fill();
    RecipientsList& list_;
    QListWidget* view_;
};

// Dialog 117 "ﾒｰﾙｱﾄﾞﾚｽ入力": adds typed text "!" typed text.
class AddressInputDialog : public QDialog {
    Q_OBJECT
  public:
    AddressInputDialog(RecipientsList& list, QWidget* parent = nullptr);
    QLineEdit* Field() const { return field_; }
    void accept() override;

  private:
    RecipientsList& list_;
    QLineEdit* field_;
};

// Dialog 119 "ﾒｰﾙ送信中...": text 1039 names the recipient being sent to;
// "中断(&S)" asks the run to stop after the message under way.
class SendProgressDialog : public QDialog {
    Q_OBJECT
  public:
    explicit SendProgressDialog(QWidget* parent = nullptr);
    QLabel* Text() const { return text_; }
    QPushButton* StopButton() const { return stop_; }
    bool StopAsked() const { return stopAsked_; }
    // "name さん..."
    void ShowRecipient(const std::string& name);
    void reject() override;

  signals:
    void stopRequested();
    // After each recipient's message was accepted, with the count left.
    void delivered(int remaining);

  private:
    QLabel* text_;
    QPushButton* stop_;
    bool stopAsked_ = false;
};

}  // namespace mavo::compose
