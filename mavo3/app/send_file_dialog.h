// The send-file dialog (116, "ﾊﾞｲﾅﾘﾒｰﾙ送信"): To, Cc, the file's name as the
// read-only subject, Bcc and reply address. Its send button reads
// "送信ﾄﾚｲへ(&G)" while offline; pressing it checks the fields and the
// connection state and, when the dialog may close, sets the state the send
// runs under (3 to queue, 2 to send).
#pragma once

#include <QDialog>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <optional>
#include <string>

#include "mavo3/compose/send_file.h"

namespace mavo {

class SettingsStore;

class SendFileDialog : public QDialog {
    Q_OBJECT
  public:
    static constexpr size_t kAddressMax = 512;

    SendFileDialog(QWidget* parent, SettingsStore& settings, const std::string& subject);

    compose::SendFileFields Fields() const;
    QPushButton* SendButton() const { return send_; }

    // Runs the dialog; the fields when it closed through its send button
    // (the connection state then says how to go on), nothing on Cancel.
    static std::optional<compose::SendFileFields> Run(QWidget* parent, SettingsStore& settings,
                                                      const std::string& subject);

  public slots:
    void accept() override;

  private:
    QLineEdit* AddField(const char* label, const char* objectName);

    SettingsStore& settings_;
    QLineEdit* to_ = nullptr;
    QLineEdit* cc_ = nullptr;
    QLineEdit* subject_ = nullptr;
    QLineEdit* bcc_ = nullptr;
    QLineEdit* replyTo_ = nullptr;
    QPushButton* send_ = nullptr;
    QFormLayout* form_ = nullptr;
};

}  // namespace mavo
