/*
 * Edits the message templates in a dialog with one group for each of three kinds. The constructor
 * copies the templates into the controls, turning line ends into the editor's form, and accept
 * copies them back after checking the quote string. The numeric value of a TemplateKind indexes
 * the switches and texts both here and in the templates, so the values must stay 0 to 2. Until
 * accept passes its check the templates are not touched, which is how Cancel leaves them as they
 * were.
 */
#include "mavo3/compose/template_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "mavo3/compose/compose_fields.h"
#include "mavo3/res/strings.h"
#include "mavo3/res/text_ids.h"
#include "platform/qt/dialog_kit.h"
#include "platform/qt/text.h"

namespace mavo::compose {
namespace {

// The edit shows lines; the template keeps "\r\n" ends.
QString Shown(const std::string& text) {
    std::string s;
    for (char c : text)
        if (c != '\r')
            s += c;
    return qt::TextToQ(s);
}

// Reverses Shown: "a\nb" from the editor is stored as "a\r\nb". Going byte by byte works because
// '\n' is never part of a multi-byte character in Shift_JIS or UTF-8.
std::string Stored(const QString& shown) {
    std::string s;
    for (char c : qt::TextFromQ(shown)) {
        if (c == '\n')
            s += '\r';
        s += c;
    }
    return s;
}

}  // namespace

// The dialog keeps a reference to the templates, not a copy, so they must outlive it.
TemplateDialog::TemplateDialog(MessageTemplates& templates, QWidget* parent)
    : QDialog(parent), templates_(templates) {
    setObjectName("TemplateDialog");
    setWindowTitle(QStringLiteral("ﾒｯｾｰｼﾞ編集"));
    struct Group {
        TemplateKind kind;
        const char* title;
        const char* offName;
        const char* textName;
    };
    const Group groups[] = {{TemplateKind::Reply, "返信ﾒｯｾｰｼﾞ", "replyOff", "replyText"},
                            {TemplateKind::Forward, "転送ﾒｯｾｰｼﾞ", "forwardOff", "forwardText"},
                            {TemplateKind::Generic, "一般ﾒｯｾｰｼﾞ", "genericOff", "genericText"}};
    auto* column = new QVBoxLayout(this);
    // These three controls belong to a single group each. They are made before the loop without a
    // parent and get one when the loop places them in the reply or generic group.
    quote_ = new QLineEdit(qt::ToQ(templates_.quoteString));
    quote_->setObjectName("quote");
    name_ = new QCheckBox(QStringLiteral("引用符に名前を付ける"));
    name_->setObjectName("nameInQuote");
    name_->setChecked(templates_.nameInQuotePrefix);
    notOnReadFile_ = new QCheckBox(QStringLiteral("ﾌｧｲﾙ読込時は使わない"));
    notOnReadFile_->setObjectName("notOnReadFile");
    notOnReadFile_->setChecked(templates_.notUseReadFile);
    for (const Group& g : groups) {
        // Used as the index into off_, text_ and the templates' own arrays.
        const int k = static_cast<int>(g.kind);
        auto* box = new QGroupBox(QString::fromUtf8(g.title));
        auto* layout = new QVBoxLayout(box);
        off_[k] = new QCheckBox(QStringLiteral("使用しない"));
        off_[k]->setObjectName(g.offName);
        qt::NameControl(off_[k], QString::fromUtf8(g.title) + QStringLiteral(" 使用しない"));
        off_[k]->setChecked(templates_.off[k]);
        text_[k] = new QPlainTextEdit(Shown(templates_.text[k]));
        text_[k]->setObjectName(g.textName);
        qt::NameControl(text_[k], QString::fromUtf8(g.title));
        text_[k]->setMinimumHeight(60);
        // Connected after setChecked, so the initial state does not trigger the handler.
        // UpdateEnabled goes through all three kinds, and the pointers of the later ones are still
        // null during this loop.
        connect(off_[k], &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
        auto* top = new QHBoxLayout;
        top->addWidget(off_[k]);
        top->addStretch();
        // The quote string and its name switch appear only with the reply template, and the
        // file-reading switch only with the generic one.
        if (g.kind == TemplateKind::Reply) {
            top->addWidget(qt::LabelFor(quote_, QStringLiteral("引用符:")));
            top->addWidget(quote_);
            top->addWidget(name_);
        }
        if (g.kind == TemplateKind::Generic)
            top->addWidget(notOnReadFile_);
        layout->addLayout(top);
        layout->addWidget(text_[k]);
        column->addWidget(box);
    }
    auto* macros = new QGroupBox(QStringLiteral("ﾏｸﾛ一覧"));
    auto* grid = new QGridLayout(macros);
    // This list of macros is plain label text. The letters that work are those handled in
    // ExpandTemplate, so a macro added there needs its line here as well.
    grid->addWidget(new QLabel(QStringLiteral("返信、転送元ﾒｰﾙ内")), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("$F:送信者\n$S:題名\n$M:ﾒｯｾｰｼﾞID\n$D:ﾎﾟｽﾄ時間")), 1,
                    0);
    grid->addWidget(new QLabel(QStringLiteral("個人情報")), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("$N:本名\n$A:ﾒｰﾙｱﾄﾞﾚｽ")), 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("$T:日付と時間")), 1, 2);
    column->addWidget(macros);
    column->addLayout(qt::OkCancel(*this).layout);
    qt::NameControls(*this);
    // The switches were set before their signals were connected, so the fields have to be matched
    // to them once here.
    UpdateEnabled();
}

// A switched-off template is only disabled; its text stays in the editor and is still stored on
// OK.
void TemplateDialog::UpdateEnabled() {
    for (int k = 0; k < 3; ++k)
        text_[k]->setEnabled(!off_[k]->isChecked());
    notOnReadFile_->setEnabled(!off_[static_cast<int>(TemplateKind::Generic)]->isChecked());
}

void TemplateDialog::accept() {
    const std::string quote = qt::FromQ(quote_->text());
    // Checked before anything is written, so a refused quote string leaves the templates whole and
    // the dialog open. The length is that of the converted text in bytes, not in characters.
    if (quote.size() > kQuoteStringLimit) {
        qt::RefuseField(quote_,
                        res::Message(res::kMsgQuoteLength, std::to_string(kQuoteStringLimit)));
        return;
    }
    // The texts of switched-off templates are stored too, so switching one on again later brings
    // its text back.
    for (int k = 0; k < 3; ++k) {
        templates_.off[k] = off_[k]->isChecked();
        templates_.text[k] = Stored(text_[k]->toPlainText());
    }
    templates_.quoteString = quote;
    templates_.nameInQuotePrefix = name_->isChecked();
    templates_.notUseReadFile = notOnReadFile_->isChecked();
    // The base class closes the dialog with the accepted result, by which time the templates hold
    // the new values.
    QDialog::accept();
}

}  // namespace mavo::compose
