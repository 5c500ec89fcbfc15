// How each line of a message arriving by POP3 is stored: kept as received
// (UTF-8 text, text in a charset the program does not convert, and every
// part that is a file rather than text) or converted to Shift_JIS as
// before, following the charset each part declares. The header and parts of
// an attached message are planned as those of a message.
//
// The plan is made in two passes over the same bytes, as the receiving loop
// reads a message: Observe() while the message is received (units of any
// length, a line possibly in several), then, once Finish() has been called,
// Convert() (or Next()) while it is copied to the spool.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "jcodec/mailtext/utf8.h"

namespace mailtext {

enum class LineAction {
    kKeep,      // stored as received
    kFromJis,   // JIS to Shift_JIS, half-width katakana kept
    kFromEuc,   // EUC-JP to Shift_JIS, half-width katakana kept
    kFromSjis,  // already Shift_JIS: stored as received
};

// Converts text by an action (Shift_JIS out, or the bytes as they are).
std::string ApplyLineAction(std::string_view text, LineAction action);

class ArrivalPlan {
  public:
    ArrivalPlan();

    // First pass: the next bytes of the message.
    void Observe(std::string_view unit);
    // Ends the first pass.
    void Finish();

    // Second pass: the action for the next piece of the message, which
    // lies within one line (a piece that ends with "\n" ends its line).
    LineAction Next(std::string_view piece);
    // Second pass: the next piece (any number of lines) as it is stored.
    std::string Convert(std::string_view piece);

    // The kind the old rule gives for the lines of no declared charset that
    // are not kept as UTF-8: 1 JIS when one holds ESC $ or ESC (, else 2
    // when CHECKEUCORSJIS says Shift_JIS for one of them, else 0 EUC. Those
    // lines are converted by it. Valid after Finish().
    int LegacyKind() const { return legacyKind_; }

    // Starts over for another message.
    void Reset();

  private:
    enum class Source { kUndeclared, kDeclaredKeep, kDeclaredJis, kDeclaredSjis, kDeclaredEuc };
    struct Segment {
        uint64_t firstLine = 0;
        Source source = Source::kUndeclared;
        Utf8Checker utf8;
        bool escape = false;
        bool sjisVote = false;
        LineAction action = LineAction::kKeep;
    };
    // A multipart, or an attached message (no boundary), the current line
    // lies in.
    struct Frame {
        std::string boundary;
        std::string subtype;  // of a multipart
    };

    void ObserveLinePiece(std::string_view piece, bool endsLine);
    void EndLine();
    void EndHeader();
    void StartSegment(Source source);
    int MatchBoundary(std::string_view line, size_t& level) const;

    std::vector<Segment> segments_;
    std::vector<Frame> stack_;
    bool inHeader_ = true;
    bool skipBody_ = false;  // after a close delimiter: an epilogue
    std::string header_;     // the header block being read (bounded)
    std::string lineStart_;  // the first bytes of the current line
    uint64_t line_ = 0;      // lines seen so far in the current pass
    size_t lineLength_ = 0;
    int legacyKind_ = 0;
    bool finished_ = false;
    size_t cursor_ = 0;        // segment of the second pass
    uint64_t replayLine_ = 0;  // line of the second pass
};

}  // namespace mailtext
