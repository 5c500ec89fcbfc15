// The compose body: a plain-text editor that wraps at the window width and
// works in display lines (the lines as wrapped on screen), which is what a
// file, the outbox and the server get. Loading, writing out, the line
// commands and finding text run here; the window adds the dialogs.
#pragma once

#include <QPlainTextEdit>
#include <string>
#include <vector>

namespace mavo {
class File;
}

namespace mavo::compose {

class ComposeBodyEdit : public QPlainTextEdit {
    Q_OBJECT
  public:
    static constexpr int kSideInset = 5;  // formatting rectangle, left and right

    explicit ComposeBodyEdit(QWidget* parent = nullptr);

    // One display line: its document position and length in characters.
    struct Line {
        int start = 0;
        int length = 0;
    };
    // Every display line, laying out what is not laid out yet.
    std::vector<Line> DisplayLines() const;
    // Display line `l` as shown.
    QString LineString(const Line& l) const;
    // Display line `l` as text (platform/text_form.h), at most `limit` long
    // as the field limits count.
    std::string LineText(const Line& l, size_t limit) const;
    // The display line holding document position `pos` (a position at a
    // wrap point belongs to the line that starts there).
    static size_t LineOf(const std::vector<Line>& lines, int pos);

    // Replaces the text with the file's (in pieces, at most 30,000 bytes).
    // False when the file did not fit (the caller shows message 6).
    bool LoadBodyFromFile(File& file);
    // Writes every display line (cut to 1024 bytes, counted as the field
    // limits count) and "\n"; flushes. The lines are Shift_JIS, or UTF-8
    // when the body holds a character Shift_JIS cannot (BodyIsUtf8), or
    // when `utf8` asks for it.
    bool WriteBodyLines(File& file) const;
    bool WriteBodyLines(File& file, bool utf8) const;
    bool BodyIsUtf8() const;
    bool IsEmpty() const { return document()->isEmpty(); }

    // The body text as Shift_JIS with "\n" between paragraphs.
    std::string SjisText() const;

    // Line commands on the caret's display line.
    void DuplicateLine();
    void DeleteLine();
    void DeleteToLineStart();
    void DeleteToLineEnd();

    // Searches from the caret; selects a match and scrolls it five lines
    // below the top. False when nothing was found.
    bool SearchDown(const std::string& needle, bool matchCase);
    bool SearchUp(const std::string& needle, bool matchCase);
    // The selection when it lies within the caret's display line (its first
    // 256 bytes); "" otherwise.
    std::string SelectionInLine() const;
    // Replaces the selection with `text` when it equals `needle` under the
    // case rule; true when it did.
    bool ReplaceSelection(const std::string& needle, const std::string& text, bool matchCase);

    // Inserts a committed input-method string as typed text would be.
    void CommitText(const QString& text);

  protected:
    void changeEvent(QEvent* e) override;

  private:
    void Select(int from, int to);
    bool Search(bool down, const std::string& needle, bool matchCase);
};

// Shift_JIS bytes of a text (UTF-8 when `utf8`) and, for each byte offset
// on a character boundary, the matching index in the text.
struct SjisMap {
    std::string bytes;
    std::vector<int> index;  // index[b] for every boundary b (others -1)
};
SjisMap MapToSjis(const QString& text, bool utf8 = false);

}  // namespace mavo::compose
