/*
 * Edits, searches, loads and writes the message body in terms of display lines, the rows the
 * wrapped text has on screen. DisplayLines lists them as document positions, LineOf finds the one
 * holding a position, and the line commands work from that pair. The list is a snapshot: any edit
 * or re-wrap makes it stale, so each operation takes a new one. Searches run on bytes, and an
 * SjisMap leads each byte offset back to a text position.
 */
#include "mavo3/compose/compose_body_edit.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>

#include "mavo3/compose/body_text.h"
#include "mavo3/compose/text_find.h"
#include "platform/encoding.h"
#include "platform/file.h"
#include "platform/qt/dialog_kit.h"
#include "platform/qt/text.h"
#include "platform/text_form.h"

namespace mavo::compose {

// Converts the text and notes, for each byte that starts a character, that character's index in
// the text; bytes inside a character keep -1. In Shift_JIS "aあ" becomes 3 bytes with index {0, 1,
// -1, 2}, in UTF-8 4 bytes with {0, 1, -1, -1, 2}. The one slot beyond the bytes stands for the
// end, so a match ending there can be mapped too.
SjisMap MapToSjis(const QString& text, bool utf8) {
    SjisMap m;
    m.bytes = utf8 ? text.toStdString() : qt::FromQ(text);
    m.index.assign(m.bytes.size() + 1, -1);
    // Each character becomes one Shift_JIS character ("?" when it has none),
    // or its UTF-8.
    size_t b = 0;
    int i = 0;
    while (b < m.bytes.size() && i < text.size()) {
        m.index[b] = i;
        // A surrogate pair is two QChars but one character, so both are stepped over together.
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size();
        if (utf8)
            b += QString(text.data() + i, pair ? 2 : 1).toUtf8().size();
        else
            b += IsSjisLead(static_cast<unsigned char>(m.bytes[b])) && b + 1 < m.bytes.size() ? 2
                                                                                              : 1;
        i += pair ? 2 : 1;
    }
    m.index[std::min(b, m.bytes.size())] = i;
    return m;
}

namespace {

// The text index of byte offset `b` (rounded down to a boundary).
int IndexOfByte(const SjisMap& m, size_t b) {
    b = std::min(b, m.bytes.size());
    // For "aあ" in Shift_JIS, byte 2 lies inside the second character and steps back to byte 1,
    // index 1. The walk ends at the latest at byte 0, whose index is always 0.
    while (b > 0 && m.index[b] < 0)
        --b;
    return m.index[b];
}

// The byte offset of text index `i` (rounded down to a boundary).
size_t ByteOfIndex(const SjisMap& m, int i) {
    size_t best = 0;
    for (size_t b = 0; b < m.index.size(); ++b) {
        if (m.index[b] < 0)
            continue;
        // Indexes rise with the bytes, so the search can stop at the first one beyond `i`. An
        // index past the end of a cut map gives its last boundary.
        if (m.index[b] > i)
            break;
        best = b;
    }
    return best;
}

QFont WithoutShaping(QFont f) {
    f.setStyleStrategy(QFont::StyleStrategy(f.styleStrategy() | QFont::PreferNoShaping));
    return f;
}

}  // namespace

ComposeBodyEdit::ComposeBodyEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName("body");
    qt::NameControl(this, QStringLiteral("電文"));
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // A word longer than the row is broken anywhere, so no text runs out of view although there is
    // no horizontal scroll bar.
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that is always there keeps the text width, and with it the wrap points, from changing
    // when the text outgrows the window.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setViewportMargins(kSideInset, 0, kSideInset, 0);
    document()->setDocumentMargin(0);
    setAttribute(Qt::WA_InputMethodEnabled, true);
    setFont(WithoutShaping(font()));
}

void ComposeBodyEdit::changeEvent(QEvent* e) {
    // The body is Shift_JIS text in a column font: no script in it needs
    // OpenType shaping, and kerning or ligatures would only break the
    // columns. Plain glyph lookup gives the same advances and wrap points
    // at a fraction of the cost of shaping every block on each re-wrap.
    if (e->type() == QEvent::FontChange && !(font().styleStrategy() & QFont::PreferNoShaping)) {
        setFont(WithoutShaping(font()));  // comes back here with the strategy set
        return;
    }
    QPlainTextEdit::changeEvent(e);
}

// Lists the rows of every block in document order. A document has at least one block and each
// block gives at least one row, so the result is never empty; callers index it without a check.
std::vector<ComposeBodyEdit::Line> ComposeBodyEdit::DisplayLines() const {
    std::vector<Line> lines;
    auto* layout = qobject_cast<QPlainTextDocumentLayout*>(document()->documentLayout());
    for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next()) {
        // The layout of a plain-text edit is made lazily, and a block not yet laid out would
        // report no rows.
        if (layout)
            layout->ensureBlockLayout(block);
        const QTextLayout* tl = block.layout();
        const int count = tl ? tl->lineCount() : 0;
        // The whole block counts as one row when there is no layout to ask. Its length includes
        // the block separator, hence the 1 taken off.
        if (count == 0) {
            lines.push_back({block.position(), block.length() - 1});
            continue;
        }
        for (int k = 0; k < count; ++k) {
            const QTextLine tline = tl->lineAt(k);
            int len = tline.textLength();
            // The block's end is not part of its last line.
            len = std::min(len, block.length() - 1 - tline.textStart());
            lines.push_back({block.position() + tline.textStart(), std::max(0, len)});
        }
    }
    return lines;
}

// The row lies within one block, so the selected text carries no paragraph separator.
QString ComposeBodyEdit::LineString(const Line& l) const {
    QTextCursor c(document());
    c.setPosition(l.start);
    c.setPosition(l.start + l.length, QTextCursor::KeepAnchor);
    return c.selectedText();
}

std::string ComposeBodyEdit::LineText(const Line& l, size_t limit) const {
    std::string s = qt::TextFromQ(LineString(l));
    s.resize(LimitCut(s, limit));
    return s;
}

size_t ComposeBodyEdit::LineOf(const std::vector<Line>& lines, int pos) {
    // Finds the first row starting after `pos` and steps one back. With starts 0, 10 and 25,
    // position 10 gives row 1: a position at a wrap point belongs to the later row.
    auto it = std::upper_bound(lines.begin(), lines.end(), pos,
                               [](int p, const Line& l) { return p < l.start; });
    return it == lines.begin() ? 0 : static_cast<size_t>(it - lines.begin() - 1);
}

bool ComposeBodyEdit::LoadBodyFromFile(File& file) {
    // A file of UTF-8 (one written elsewhere, or a draft with characters
    // Shift_JIS lacks) is read as UTF-8, any other as Shift_JIS.
    file.ClearError();
    file.Seek(0);
    // The form is judged on the whole file, which leaves the position at its end; ReadBodyPieces
    // seeks back to the start by itself.
    const bool utf8 = IsUtf8Text(file.ReadAll());
    LoadedBody body = ReadBodyPieces(file, kBodyLoadLimit, utf8);
    setPlainText(utf8 ? QString::fromStdString(body.Text()) : qt::ToQ(body.Text()));
    moveCursor(QTextCursor::Start);
    // False means only the beginning fitted; that part is in the editor all the same.
    return !body.cut;
}

bool ComposeBodyEdit::WriteBodyLines(File& file) const {
    // The form is decided once for the whole body, so that all its lines are written alike.
    return WriteBodyLines(file, BodyIsUtf8());
}

bool ComposeBodyEdit::WriteBodyLines(File& file, bool utf8) const {
    std::vector<std::string> out;
    // Wrapped rows become lines of their own in the file. An empty body passes an empty list,
    // which WriteDisplayLines turns into a single line feed.
    if (!IsEmpty()) {
        for (const Line& l : DisplayLines()) {
            std::string line = LineString(l).toStdString();
            line.resize(LimitCut(line, kDisplayLineLimit));
            out.push_back(utf8 ? std::move(line) : TextToSjis(TextFromUtf8(line)));
        }
    }
    return WriteDisplayLines(file, out);
}

bool ComposeBodyEdit::BodyIsUtf8() const {
    return IsUtf8Text(qt::TextFromQ(toPlainText()));
}

std::string ComposeBodyEdit::SjisText() const {
    return qt::FromQ(toPlainText());
}

// The caret ends up at `to`, and `from` is the anchor.
void ComposeBodyEdit::Select(int from, int to) {
    QTextCursor c = textCursor();
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    setTextCursor(c);
}

// Puts a copy of the caret's row, cut to kFindLineLimit, in front of it. The caret moves on by the
// copy and its line feed, so it keeps its place in the original: with "abc" at 10 and the caret at
// 12, it goes to 12 + 3 + 1 = 16.
void ComposeBodyEdit::DuplicateLine() {
    QTextCursor c = textCursor();
    const int pos = c.position();
    c.clearSelection();
    const std::vector<Line> lines = DisplayLines();
    const Line l = lines[LineOf(lines, pos)];
    const QString text = qt::TextToQ(LineText(l, kFindLineLimit));
    c.setPosition(l.start);
    c.insertText(text + QChar('\n'));
    c.setPosition(pos + static_cast<int>(text.size()) + 1);
    setTextCursor(c);
}

void ComposeBodyEdit::DeleteLine() {
    QTextCursor c = textCursor();
    c.clearSelection();
    const std::vector<Line> lines = DisplayLines();
    const size_t i = LineOf(lines, c.position());
    // Reaching to the next row's start takes the line break along: a row of 3 characters at 0
    // followed by one at 4 loses 0 to 4. At a soft wrap the next start is this row's end, so
    // nothing extra goes. The last row loses its text only, and the break before it stays.
    const int end = i + 1 < lines.size() ? lines[i + 1].start : lines[i].start + lines[i].length;
    c.setPosition(lines[i].start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    setTextCursor(c);
}

void ComposeBodyEdit::DeleteToLineStart() {
    QTextCursor c = textCursor();
    const int pos = c.position();
    const std::vector<Line> lines = DisplayLines();
    // Only the caret counts here, not a selection. At a wrap point it already stands at the start
    // of the later row, so nothing is deleted.
    c.setPosition(lines[LineOf(lines, pos)].start);
    c.setPosition(pos, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    setTextCursor(c);
}

void ComposeBodyEdit::DeleteToLineEnd() {
    QTextCursor c = textCursor();
    const int pos = c.position();
    const std::vector<Line> lines = DisplayLines();
    const Line l = lines[LineOf(lines, pos)];
    c.setPosition(pos);
    // The row's length leaves out the block separator, so the following line is not joined on.
    // With the caret at a wrap point the whole later row goes.
    c.setPosition(l.start + l.length, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    setTextCursor(c);
}

namespace {

// Scrolls so that display line `line` stands five lines below the top (the
// scroll bar of a wrapping plain-text edit counts display lines).
void ScrollToFound(QPlainTextEdit* edit, size_t line) {
    // Row 12 gives the value 7, and rows 0 to 5 give 0.
    edit->verticalScrollBar()->setValue(std::max(0, static_cast<int>(line) - 5));
}

// The Shift_JIS maps of display lines, made when first asked for and cut to
// the bytes a search looks at.
class LineMaps {
  public:
    // The lines in the form of what is looked for (UTF-8 for a text that
    // Shift_JIS cannot hold).
    LineMaps(const ComposeBodyEdit& edit, const std::vector<ComposeBodyEdit::Line>& lines,
             bool utf8)
        : edit_(edit), lines_(lines), maps_(lines.size()), utf8_(utf8) {}
    const SjisMap& Of(size_t i) {
        SjisMap& m = maps_[i];
        // An empty index marks a map not yet made, since a finished one has at least the end slot,
        // even for an empty row.
        if (m.index.empty()) {
            m = MapToSjis(edit_.LineString(lines_[i]), utf8_);
            const size_t keep = LimitCut(m.bytes, kFindLineLimit);
            m.bytes.resize(keep);
            // Keeps one slot more than the bytes, so the cut end is still a valid offset to map.
            m.index.resize(keep + 1);
        }
        return m;
    }

  private:
    const ComposeBodyEdit& edit_;
    // Held by reference: the editor and the list of rows must outlive this object, and the text
    // must not change while it is in use.
    const std::vector<ComposeBodyEdit::Line>& lines_;
    std::vector<SjisMap> maps_;
    bool utf8_;
};

}  // namespace

// Looks for `needle` from the selection on and selects the match, leaving the selection alone when
// there is none. The rows are converted to the needle's form, as the comparison is on bytes. Each
// row is handed over by itself, and only its first kFindLineLimit bytes take part.
bool ComposeBodyEdit::Search(bool down, const std::string& needle, bool matchCase) {
    const std::vector<Line> lines = DisplayLines();
    const QTextCursor c = textCursor();
    // Down starts after the selection, up before it.
    const int from = down ? c.selectionEnd() : c.selectionStart();
    const size_t li = LineOf(lines, from);
    LineMaps maps(*this, lines, IsUtf8Text(needle));
    const size_t fromByte = ByteOfIndex(maps.Of(li), from - lines[li].start);
    const LineSource lineAt = [&](size_t i) { return maps.Of(i).bytes; };
    const std::optional<FoundText> found =
        down ? compose::SearchDown(lineAt, lines.size(), li, fromByte, needle, matchCase)
             : compose::SearchUp(lineAt, lines.size(), li, fromByte, needle, matchCase);
    if (!found)
        return false;
    const SjisMap& m = maps.Of(found->line);
    const int s = lines[found->line].start + IndexOfByte(m, found->byte);
    // The match's end goes through the map as well, because bytes and characters differ. In
    // Shift_JIS, "あ" found in "aあb" at 20 covers bytes 1 to 3, which gives positions 21 to 22.
    const int e = lines[found->line].start + IndexOfByte(m, found->byte + needle.size());
    ScrollToFound(this, found->line);
    Select(s, e);
    return true;
}

bool ComposeBodyEdit::SearchDown(const std::string& needle, bool matchCase) {
    return Search(true, needle, matchCase);
}

bool ComposeBodyEdit::SearchUp(const std::string& needle, bool matchCase) {
    return Search(false, needle, matchCase);
}

// Gives the selected text only when it lies within the searchable part of one row; a selection
// reaching further gives an empty string, the same as no selection.
std::string ComposeBodyEdit::SelectionInLine() const {
    const QTextCursor c = textCursor();
    if (!c.hasSelection())
        return {};
    const std::vector<Line> lines = DisplayLines();
    const Line l = lines[LineOf(lines, c.selectionStart())];
    const std::string line = LineText(l, kFindLineLimit);
    // The limit is in bytes but the selection in QChars, so the cut row is converted back to count
    // them.
    const int lineChars = static_cast<int>(qt::TextToQ(line).size());
    if (c.selectionEnd() > l.start + lineChars)
        return {};
    return qt::TextFromQ(c.selectedText());
}

bool ComposeBodyEdit::ReplaceSelection(const std::string& needle, const std::string& text,
                                       bool matchCase) {
    const std::string sel = SelectionInLine();
    // Replaces only a selection that matches the needle, so text selected for some other reason is
    // left alone and false is returned.
    if (sel.empty() || !SameText(sel, needle, matchCase))
        return false;
    // Inserting at a cursor with a selection replaces that selection.
    textCursor().insertText(qt::TextToQ(text));
    return true;
}

void ComposeBodyEdit::CommitText(const QString& text) {
    QInputMethodEvent e;
    e.setCommitString(text);
    // sendEvent handles the event before it returns, so the event can live on the stack. The text
    // arrives as an input method's commit would.
    QApplication::sendEvent(this, &e);
}

}  // namespace mavo::compose
