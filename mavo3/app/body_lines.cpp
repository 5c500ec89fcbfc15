/*
 * Turns the pane's text into Shift_JIS bytes and leads byte offsets back to pane positions. Both
 * directions step through a line with CharAt, which keeps offsets and positions in agreement.
 */
#include "mavo3/app/body_lines.h"

#include <QTextBlock>
#include <utility>

#include "mavo3/app/main_frame.h"
#include "mavo3/app/reader_panes.h"
#include "mavo3/reader/cm_body_view.h"
#include "platform/encoding.h"
#include "platform/qt/text.h"

namespace mavo {
namespace {

constexpr char kLackedChar = '\x01';

// The Shift_JIS bytes of the character at `at` and the QChars it spans.
std::pair<std::string, int> CharAt(const QString& line, int at) {
    // A surrogate pair must be converted whole; a high surrogate at the end of the line counts as
    // one.
    const int n = line[at].isHighSurrogate() && at + 1 < line.size() ? 2 : 1;
    const QString c = line.mid(at, n);
    if (c[0].unicode() < 0x80)
        return {std::string(1, char(c[0].unicode())), n};
    std::string sjis = qt::FromQ(c);
    if (SjisToUtf8(sjis) != c.toStdString())
        sjis.assign(1, kLackedChar);
    return {sjis, n};
}

}  // namespace

std::string BodyLineBytes(const QString& line) {
    std::string out;
    for (int at = 0; at < line.size();) {
        auto [bytes, n] = CharAt(line, at);
        out += bytes;
        at += n;
    }
    return out;
}

// An offset inside a two-byte character gives the position after it: in "aあb", offsets 2 and 3
// both give 2. One past the end gives the line's size.
int BodyLineColumn(const QString& line, size_t bytes) {
    size_t done = 0;
    int at = 0;
    while (at < line.size() && done < bytes) {
        auto [b, n] = CharAt(line, at);
        done += b.size();
        at += n;
    }
    return at;
}

std::vector<std::string> BodyLines(MainFrame& frame) {
    std::vector<std::string> lines;
    const QTextDocument* doc = frame.Panes().BodyView().document();
    if (doc->isEmpty())
        return lines;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        lines.push_back(BodyLineBytes(b.text()));
    return lines;
}

}  // namespace mavo
