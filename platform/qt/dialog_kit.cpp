/*
 * Builds the common parts of dialogs and reports to the user on their behalf. Control names all
 * pass through NameControl, which stores the cleaned-up label from AccessibleLabel. The button
 * rows start in ConfirmRow, to which ActionCancel adds the cancel button and any extra ones.
 * Questions and refusals go through ShowMessage, which calls the routine kept in Routine() or,
 * when that is empty, the platform's message box.
 */
#include "platform/qt/dialog_kit.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/ui.h"

namespace mavo::qt {
namespace {

MessageRoutine& Routine() {
    static MessageRoutine r;
    return r;
}

// Drops the mnemonic marks: "&&" is a literal "&", "&X" marks X, and the
// Japanese form "(&X)" goes whole.
QString WithoutMnemonic(const QString& label) {
    QString out;
    out.reserve(label.size());
    for (qsizetype i = 0; i < label.size(); ++i) {
        const QChar c = label[i];
        if (c != QLatin1Char('&')) {
            out += c;
            continue;
        }
        if (i + 1 < label.size() && label[i + 1] == QLatin1Char('&')) {
            out += c;
            ++i;
            continue;
        }
        // "(&X)": drop the "(" already copied, the mark, X and ")".
        if (out.endsWith(QLatin1Char('(')) && i + 2 < label.size() &&
            label[i + 2] == QLatin1Char(')')) {
            out.chop(1);
            // This lands on the ")", which the loop's own increment then passes. Outside the
            // bracketed form only the mark is lost and X is copied on the next turn.
            i += 2;
        }
    }
    return out;
}

}  // namespace

// The steps depend on their order: marks go first, then the ellipsis, then one colon. "Name (&N):
// " becomes "Name : ", is trimmed to "Name :", loses the colon and needs the second trim to end as
// "Name". "Find:..." loses both endings, but "Find...:" only the colon.
QString AccessibleLabel(const QString& label) {
    QString s = WithoutMnemonic(label).trimmed();
    if (s.endsWith(QStringLiteral("...")))
        s.chop(3);
    else if (s.endsWith(QChar(0x2026)))  // "…"
        s.chop(1);
    if (s.endsWith(QLatin1Char(':')) || s.endsWith(QChar(0xFF1A)))  // ":" or "："
        s.chop(1);
    return s.trimmed();
}

void NameControl(QWidget* w, const QString& label) {
    w->setAccessibleName(AccessibleLabel(label));
}

void NameControls(QWidget& root) {
    // Names already given are kept, so the passes below rank the sources: a buddy label wins over
    // the control's own text. A label without a buddy is passed over through the null test.
    auto unnamed = [](QWidget* w) { return w && w->accessibleName().isEmpty(); };
    for (QLabel* l : root.findChildren<QLabel*>())
        if (unnamed(l->buddy()) && !l->text().isEmpty())
            NameControl(l->buddy(), l->text());
    for (QAbstractButton* b : root.findChildren<QAbstractButton*>())
        if (unnamed(b) && !b->text().isEmpty())
            NameControl(b, b->text());
    for (QGroupBox* g : root.findChildren<QGroupBox*>())
        if (unnamed(g) && !g->title().isEmpty())
            NameControl(g, g->title());
}

QLabel* LabelFor(QWidget* field, const QString& label, QWidget* parent) {
    auto* l = new QLabel(label, parent);
    l->setBuddy(field);
    NameControl(field, label);
    return l;
}

void NameToolButtons(QToolBar& bar) {
    for (QAction* a : bar.actions()) {
        if (a->isSeparator())
            continue;
        // An action may be shown by some other widget, or by none; the cast skips both cases.
        if (auto* b = qobject_cast<QToolButton*>(bar.widgetForAction(a)))
            NameControl(b, a->toolTip());
    }
}

QPushButton* MakeButton(const QString& label, const char* name, QWidget* parent) {
    auto* b = new QPushButton(label, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Qt makes push buttons in a dialog auto-default, which would let Enter press whichever one
    // has the focus instead of the default button.
    b->setAutoDefault(false);
    NameControl(b, label);
    return b;
}

namespace {

// The layout is created without a parent, so the caller has to add it to the dialog's own layout.
// The buttons belong to the dialog from the start.
DialogButtons ConfirmRow(QDialog& dialog, const QString& label, const char* name,
                         Qt::Orientation orientation) {
    DialogButtons row;
    if (orientation == Qt::Horizontal) {
        row.layout = new QHBoxLayout;
        row.layout->addStretch();
    } else {
        row.layout = new QVBoxLayout;
    }
    row.ok = MakeButton(label, name, &dialog);
    row.ok->setDefault(true);
    row.layout->addWidget(row.ok);
    QObject::connect(row.ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    return row;
}

}  // namespace

DialogButtons OkOnly(QDialog& dialog) {
    return ConfirmRow(dialog, QStringLiteral("OK"), "ok", Qt::Horizontal);
}

DialogButtons OkCancel(QDialog& dialog, std::initializer_list<QPushButton*> extra,
                       Qt::Orientation orientation) {
    return ActionCancel(dialog, QStringLiteral("OK"), "ok", extra, orientation);
}

DialogButtons ActionCancel(QDialog& dialog, const QString& label, const char* name,
                           std::initializer_list<QPushButton*> extra, Qt::Orientation orientation) {
    DialogButtons row = ConfirmRow(dialog, label, name, orientation);
    row.cancel = MakeButton(QStringLiteral("ｷｬﾝｾﾙ"), "cancel", &dialog);
    row.layout->addWidget(row.cancel);
    // Only placed here: what an extra button does on a click is for the caller to connect.
    for (QPushButton* b : extra)
        row.layout->addWidget(b);
    QObject::connect(row.cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    // In a column the stretch comes last and pushes the buttons to the top; in a row ConfirmRow
    // put it first, which pushes them to the right.
    if (orientation == Qt::Vertical)
        row.layout->addStretch();
    return row;
}

// Handing the returned routine back to this function restores the earlier state, including the
// empty default.
MessageRoutine SetMessageRoutine(MessageRoutine routine) {
    MessageRoutine previous = std::move(Routine());
    Routine() = std::move(routine);
    return previous;
}

int ShowMessage(std::string_view text, unsigned type) {
    // A copy: the routine may install another while its box is up.
    if (const MessageRoutine r = Routine())
        return r(text, type);
    return ShowMessageBox(nullptr, text, {}, type);
}

bool Ask(std::string_view question) {
    // Any result other than IDYES counts as a No.
    return ShowMessage(question, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// The box is run to its end before the focus is set, so the user returns to the field with its
// text selected and can type over it. A null field gets the message alone.
void RefuseField(QWidget* field, std::string_view message) {
    ShowMessage(message, MB_OK | MB_ICONEXCLAMATION);
    if (!field)
        return;
    field->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->selectAll();
    else if (auto* combo = qobject_cast<QComboBox*>(field); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
}

}  // namespace mavo::qt
