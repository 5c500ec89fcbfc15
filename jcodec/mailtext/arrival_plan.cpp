/*
 * Decides, line by line, how the text of a mail message is to be brought to Shift_JIS. Observe
 * follows MIME headers and boundaries and cuts the message into segments, each with its declared
 * charset and the evidence of its bytes. Finish pools the evidence of the undeclared segments into
 * one legacy encoding and gives each segment an action. Next and Convert then replay the same text
 * from its first line, finding the segment by counting newlines, so the replay must match what was
 * observed and can be made once per Reset.
 */
#include "jcodec/mailtext/arrival_plan.h"

#include "jcodec/jcodec.hpp"
#include "jcodec/mailtext/ascii.h"
#include "jcodec/mailtext/charset.h"
#include "jcodec/mailtext/mime_walk.h"
#include "jcodec/mailtext/text_convert.h"

namespace mailtext {
namespace {

// A header block longer than this is not looked at further (its first
// fields are the ones that matter).
constexpr size_t kMaxHeader = 64 * 1024;
// Boundaries are at most 70 characters; a boundary line is never longer.
constexpr size_t kMaxBoundaryLine = 200;

}  // namespace

std::string ApplyLineAction(std::string_view text, LineAction action) {
    switch (action) {
        case LineAction::kFromJis:
            return JisToSjisKeepKana(text);
        case LineAction::kFromEuc:
            return EucToSjisKeepKana(text);
        // Text kept as it is and text already in Shift_JIS both come out unchanged.
        default:
            return std::string(text);
    }
}

ArrivalPlan::ArrivalPlan() {
    Reset();
}

void ArrivalPlan::Reset() {
    segments_.clear();
    stack_.clear();
    inHeader_ = true;
    skipBody_ = false;
    header_.clear();
    lineStart_.clear();
    line_ = 0;
    lineLength_ = 0;
    legacyKind_ = 0;
    finished_ = false;
    cursor_ = 0;
    replayLine_ = 0;
    // Comes last, as it reads line_ and segments_. It also ensures that there is a current segment
    // before the first byte arrives.
    StartSegment(Source::kUndeclared);
}

void ArrivalPlan::StartSegment(Source source) {
    // A second start on the same line replaces the first, evidence included, so firstLine strictly
    // rises from segment to segment, as the search in Next expects.
    if (!segments_.empty() && segments_.back().firstLine == line_) {
        segments_.back() = Segment{};
    } else {
        segments_.emplace_back();
    }
    segments_.back().firstLine = line_;
    segments_.back().source = source;
}

void ArrivalPlan::Observe(std::string_view unit) {
    if (unit.empty() || finished_)
        return;
    size_t start = 0;
    while (start < unit.size()) {
        size_t eol = unit.find('\n', start);
        bool ends = eol != std::string_view::npos;
        size_t end = ends ? eol + 1 : unit.size();
        // A unit may stop in mid-line; the line ends only when a later piece brings its newline.
        ObserveLinePiece(unit.substr(start, end - start), ends);
        start = end;
    }
}

void ArrivalPlan::ObserveLinePiece(std::string_view piece, bool endsLine) {
    // The old rule looks at each piece as received (a line, or a part of a
    // long one).
    Segment& seg = segments_.back();
    // A piece with an escape sequence casts no Shift_JIS vote, and a segment that has the vote is
    // not checked for it again.
    if (piece.find("\x1B$") != std::string_view::npos ||
        piece.find("\x1B(") != std::string_view::npos)
        seg.escape = true;
    else if (!seg.sjisVote && jcodec::CheckEucOrSjis(piece) == 2)
        seg.sjisVote = true;
    seg.utf8.Feed(piece);
    if (inHeader_) {
        // The cap limits only what is stored. The end of the header is still found, because
        // EndLine looks at lineStart_.
        if (header_.size() + piece.size() <= kMaxHeader)
            header_.append(piece);
    }
    if (lineStart_.size() < kMaxBoundaryLine)
        lineStart_.append(piece.substr(0, kMaxBoundaryLine - lineStart_.size()));
    // Counts the full length although lineStart_ is cut at 200 bytes, so EndLine can turn down a
    // long line that merely begins like a boundary.
    lineLength_ += piece.size();
    if (endsLine)
        EndLine();
}

// Returns 1 for a separator, 2 for a closing boundary and 0 for neither, setting level only on a
// match. Frames are tried innermost first, and what follows the boundary must be blank: with
// boundary "abc", the line "--abcd" does not match.
int ArrivalPlan::MatchBoundary(std::string_view line, size_t& level) const {
    if (line.size() < 3 || line[0] != '-' || line[1] != '-')
        return 0;
    for (size_t k = stack_.size(); k-- > 0;) {
        const std::string& b = stack_[k].boundary;
        // An attached message has a frame with an empty boundary; it is passed over here and goes
        // when an enclosing boundary matches.
        if (b.empty() || line.size() < b.size() + 2 || line.substr(2, b.size()) != b)
            continue;
        std::string_view rest = line.substr(2 + b.size());
        int kind = 1;
        if (rest.starts_with("--")) {
            kind = 2;
            rest.remove_prefix(2);
        }
        bool blank = true;
        for (char c : rest)
            blank = blank && IsMailSpace(c);
        if (blank) {
            level = k;
            return kind;
        }
    }
    return 0;
}

void ArrivalPlan::EndLine() {
    std::string_view line = lineStart_;
    bool empty = line == "\n" || line == "\r\n";
    // Counted before any segment starts, so a boundary or blank line belongs to the segment it
    // ends and the new one begins on the next line.
    ++line_;
    if (inHeader_) {
        if (empty)
            EndHeader();
    } else if (!stack_.empty()) {
        size_t level = 0;
        int kind = lineLength_ <= kMaxBoundaryLine ? MatchBoundary(line, level) : 0;
        if (kind != 0) {
            // Drops the parts nested deeper that never had their closing line. A closing boundary
            // then removes its own frame as well, and what follows is undeclared text outside any
            // header.
            stack_.resize(level + 1);
            if (kind == 2) {
                stack_.pop_back();
                skipBody_ = true;
                StartSegment(Source::kUndeclared);
            } else {
                inHeader_ = true;
                skipBody_ = false;
                header_.clear();
                StartSegment(Source::kUndeclared);
            }
        }
    }
    lineStart_.clear();
    lineLength_ = 0;
}

void ArrivalPlan::EndHeader() {
    inHeader_ = false;
    // MIME gives a part without a Content-Type the type message/rfc822 inside a digest and
    // text/plain elsewhere.
    const bool inDigest = !stack_.empty() && stack_.back().subtype == "digest";
    MimePart part = ReadPartHeader(header_, inDigest ? "message/rfc822" : "text/plain");
    if (!stack_.empty())
        part.container = stack_.back().subtype;  // empty: the part is a whole message
    header_.clear();
    const bool deeper = stack_.size() < kMaxMimeDepth;
    if (part.contentType.starts_with("multipart/") && deeper && !part.boundary.empty()) {
        // Skips the ten characters of "multipart/", leaving for instance the "digest" tested
        // above.
        stack_.push_back(Frame{part.boundary, part.contentType.substr(10)});
        StartSegment(Source::kUndeclared);  // the preamble
        return;
    }
    if (IsAttachedMessage(part) && deeper) {
        // The attached message's header comes next.
        stack_.push_back(Frame{});
        inHeader_ = true;
        StartSegment(Source::kUndeclared);
        return;
    }
    Source source = Source::kUndeclared;
    // A multipart nested too deep or lacking a boundary is not taken for a file; it goes on to the
    // charset switch like text.
    if (!part.contentType.starts_with("multipart/") && !IsTextCandidate(part)) {
        // A file: its bytes are the sender's, whatever they look like.
        StartSegment(Source::kDeclaredKeep);
        return;
    }
    // A charset listed here outranks the look of the bytes; the default case leaves the segment to
    // the vote in Finish.
    switch (part.charset) {
        case Charset::kUtf8:
        case Charset::kIso8859_1:
        case Charset::kOther:
            source = Source::kDeclaredKeep;
            break;
        case Charset::kIso2022Jp:
            source = Source::kDeclaredJis;
            break;
        case Charset::kShiftJis:
            source = Source::kDeclaredSjis;
            break;
        case Charset::kEucJp:
            source = Source::kDeclaredEuc;
            break;
        default:
            break;
    }
    StartSegment(source);
}

void ArrivalPlan::Finish() {
    if (finished_)
        return;
    // The last line may lack a newline and still be a boundary or part of a header.
    if (lineLength_ > 0)
        EndLine();
    finished_ = true;
    bool escape = false, sjis = false;
    for (Segment& s : segments_) {
        // Valid UTF-8 with non-ASCII bytes has no say in the legacy encoding. Pure 7-bit segments
        // must keep theirs, since ISO-2022-JP text is all 7-bit.
        if (s.source == Source::kUndeclared && !(s.utf8.Valid() && s.utf8.SawNonAscii())) {
            escape = escape || s.escape;
            sjis = sjis || s.sjisVote;
        }
    }
    // One answer serves all the undeclared segments that are not UTF-8: a single escape sequence
    // outweighs any Shift_JIS votes, and with neither the text is taken as EUC-JP.
    legacyKind_ = escape ? 1 : sjis ? 2 : 0;
    LineAction legacy = legacyKind_ == 1   ? LineAction::kFromJis
                        : legacyKind_ == 2 ? LineAction::kFromSjis
                                           : LineAction::kFromEuc;
    for (Segment& s : segments_) {
        switch (s.source) {
            case Source::kDeclaredKeep:
                s.action = LineAction::kKeep;
                break;
            case Source::kDeclaredJis:
                s.action = LineAction::kFromJis;
                break;
            case Source::kDeclaredSjis:
                s.action = LineAction::kFromSjis;
                break;
            case Source::kDeclaredEuc:
                s.action = LineAction::kFromEuc;
                break;
            case Source::kUndeclared:
                s.action = (s.utf8.Valid() && s.utf8.SawNonAscii()) ? LineAction::kKeep : legacy;
                break;
        }
    }
    cursor_ = 0;
    replayLine_ = 0;
}

// The piece may hold a newline only as its last byte, since one call counts at most one line.
// Pieces of a long line without a newline all get the same action.
LineAction ArrivalPlan::Next(std::string_view piece) {
    if (!finished_)
        Finish();
    while (cursor_ + 1 < segments_.size() && segments_[cursor_ + 1].firstLine <= replayLine_)
        ++cursor_;
    LineAction action = segments_[cursor_].action;
    if (!piece.empty() && piece.back() == '\n')
        ++replayLine_;
    return action;
}

std::string ArrivalPlan::Convert(std::string_view piece) {
    std::string out;
    size_t start = 0;
    while (start < piece.size()) {
        size_t eol = piece.find('\n', start);
        size_t end = eol == std::string_view::npos ? piece.size() : eol + 1;
        std::string_view line = piece.substr(start, end - start);
        // A last line without its newline leaves the line count alone, so the next call continues
        // in the same line.
        out += ApplyLineAction(line, Next(line));
        start = end;
    }
    return out;
}

}  // namespace mailtext
