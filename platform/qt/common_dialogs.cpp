/*
 * Answers requests for a file, font, colour or printer with Qt dialogs run through ExecModal, and
 * turns what the user chose back into the program's types. Dialogs() gives callers the
 * implementation in force: the one installed with SetCommonDialogs, else a built-in Qt one.
 * Opening and saving share RunFileDialog, which gets its name filters from QtFilterOf. Program
 * texts are converted on the way into Qt, and names and paths back on the way out.
 */
#include "platform/qt/common_dialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QPrintDialog>
#include <QPrinter>

#include "platform/qt/modal.h"
#include "platform/qt/text.h"
#include "platform/qt/window_handle.h"

namespace mavo::qt {
namespace {

// Not owned: whoever installs an object must keep it alive until another is set.
CommonDialogs* g_dialogs = nullptr;

std::optional<std::string> RunFileDialog(const CommonDialogs::FileRequest& r, bool save) {
    QFileDialog d(WidgetOf(r.owner), ToQ(r.title), PathToQ(r.initialDir));
    d.setOption(QFileDialog::DontUseNativeDialog, true);
    d.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d.setFileMode(save ? QFileDialog::AnyFile
                       : (r.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
    // Converted before it is split: a Shift_JIS double-byte character can have the '|' byte as its
    // second half, while UTF-8 uses ASCII bytes for ASCII characters alone.
    const std::string filter = QtFilterOf(SjisToUtf8(r.filter));
    if (!filter.empty())
        d.setNameFilters(QString::fromStdString(filter).split(";;"));
    if (!r.initialName.empty())
        d.selectFile(PathToQ(r.initialName));
    if (ExecModal(d) != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = d.selectedFiles();
    if (files.isEmpty())
        return std::nullopt;
    return PathFromQ(files.front());
}

}  // namespace

// Works on UTF-8 in two passes: cut at each '|', then join the parts in pairs.
// "Text|*.txt;*.log|All|*.*||" is cut into Text, *.txt;*.log, All, *.* and two empty parts, and
// comes out as "Text (*.txt *.log);;All (*.*)".
std::string QtFilterOf(std::string_view filter) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= filter.size()) {
        const size_t bar = filter.find('|', start);
        if (bar == std::string_view::npos) {
            parts.emplace_back(filter.substr(start));
            break;
        }
        parts.emplace_back(filter.substr(start, bar - start));
        start = bar + 1;
    }
    std::string out;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        // The empty part made by the closing "||" ends the list. A last description without a
        // pattern never gets here, because the loop needs both halves of a pair.
        if (parts[i].empty())
            break;
        std::string patterns = parts[i + 1];
        for (char& c : patterns)
            if (c == ';')
                c = ' ';
        if (!out.empty())
            out += ";;";
        out += parts[i] + " (" + patterns + ")";
    }
    return out;
}

std::optional<std::string> QtCommonDialogs::OpenFile(const FileRequest& r) {
    return RunFileDialog(r, false);
}

std::optional<std::string> QtCommonDialogs::SaveFile(const FileRequest& r) {
    return RunFileDialog(r, true);
}

std::optional<CommonDialogs::FontChoice> QtCommonDialogs::ChooseFont(MAVO_HWND owner,
                                                                     const FontChoice& current,
                                                                     bool fixedPitchOnly) {
    QFont font(ToQ(current.face));
    font.setPointSizeF(current.sizeTenths / 10.0);
    QFontDialog d(font, WidgetOf(owner));
    d.setOption(QFontDialog::DontUseNativeDialog, true);
    if (fixedPitchOnly)
        d.setOption(QFontDialog::MonospacedFonts, true);
    if (ExecModal(d) != QDialog::Accepted)
        return std::nullopt;
    const QFont chosen = d.selectedFont();
    FontChoice out;
    out.face = FromQ(chosen.family());
    // Rounds to the nearest tenth: 10.46 points gives 104.6 + 0.5 = 105.1, cut to 105.
    out.sizeTenths = static_cast<int>(chosen.pointSizeF() * 10.0 + 0.5);
    return out;
}

std::optional<Rgb> QtCommonDialogs::ChooseColor(MAVO_HWND owner, Rgb current) {
    QColorDialog d(QColor(current.r, current.g, current.b), WidgetOf(owner));
    d.setOption(QColorDialog::DontUseNativeDialog, true);
    if (ExecModal(d) != QDialog::Accepted)
        return std::nullopt;
    const QColor c = d.selectedColor();
    return Rgb{static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()),
               static_cast<uint8_t>(c.blue())};
}

bool QtCommonDialogs::PrinterSetup(MAVO_HWND owner, QPrinter& printer) {
    // The dialog works on the caller's printer itself, so there is nothing to copy back on
    // acceptance.
    QPrintDialog d(&printer, WidgetOf(owner));
    return ExecModal(d) == QDialog::Accepted;
}

CommonDialogs& Dialogs() {
    static QtCommonDialogs qtDialogs;
    return g_dialogs ? *g_dialogs : qtDialogs;
}

CommonDialogs* SetCommonDialogs(CommonDialogs* d) {
    CommonDialogs* prev = g_dialogs;
    g_dialogs = d;
    return prev;
}

}  // namespace mavo::qt
