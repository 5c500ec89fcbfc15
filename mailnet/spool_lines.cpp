#include "mailnet/spool_lines.h"

#include <algorithm>
#include <functional>

namespace mailnet {
namespace {

// Messages are copied to the spool in pieces of at most this many bytes.
constexpr size_t kPiece = 4991;

}  // namespace

std::string SpoolLines::Piece(std::string_view piece) {
    if (piece.empty() || ended_)
        return {};
    std::string_view text = piece;
    if (atLineStart_) {
        if (text == ".\n") {
            ended_ = true;
            return std::string(text);
        }
        if (text.starts_with("."))
            text.remove_prefix(1);
    }
    std::string converted = plan_.Convert(text);
    std::string out;
    if (lineEmpty_ && converted.starts_with("."))
        out.push_back('.');
    out += converted;
    atLineStart_ = piece.back() == '\n';
    lineEmpty_ = atLineStart_ || (lineEmpty_ && converted.empty());
    return out;
}

namespace {

// Pieces of a text in memory as File::ReadPiece gives them from a file
// opened as text: at most `max` bytes, up to and including a line end, a
// CR LF pair read as LF.
class TextPieces {
  public:
    explicit TextPieces(std::string_view text) : rest_(text) {}

    bool Next(std::string& out, size_t max) {
        size_t got = 0;
        while (got < max && !rest_.empty()) {
            size_t span = std::min(rest_.size(), max - got);
            size_t stop = rest_.substr(0, span).find_first_of("\r\n");
            size_t k = stop == std::string_view::npos ? span : stop;
            out.append(rest_.substr(0, k));
            rest_.remove_prefix(k);
            got += k;
            if (stop == std::string_view::npos)
                continue;
            char c = rest_[0];
            rest_.remove_prefix(1);
            if (c == '\r' && !rest_.empty() && rest_[0] == '\n') {
                rest_.remove_prefix(1);
                c = '\n';
            }
            out += c;
            ++got;
            if (c == '\n')
                break;
        }
        return got > 0;
    }

  private:
    std::string_view rest_;
};

// The copy into the spool, from any source of pieces.
template <typename Source>
bool AppendPieces(mavo::File& spool, Source& in, mailtext::ArrivalPlan& plan,
                  const std::function<bool()>& readFailed) {
    int64_t start = spool.Tell();
    SpoolLines lines(plan);
    std::string piece;
    bool ok = true;
    while (ok && !lines.Ended()) {
        piece.clear();
        if (!in.Next(piece, kPiece))
            break;
        ok = spool.Write(lines.Piece(piece));
    }
    if (readFailed() || !lines.Ended())
        ok = false;
    // A spool that cannot take the message fails here, before anything
    // that depends on it.
    if (ok && !spool.Flush())
        ok = false;
    if (!ok)
        spool.Truncate(start);
    return ok;
}

struct FilePieces {
    mavo::File& file;
    bool Next(std::string& out, size_t max) { return file.ReadPiece(out, max); }
};

}  // namespace

bool AppendSpoolForm(mavo::File& spool, const std::string& wirePath, mailtext::ArrivalPlan& plan) {
    mavo::File in;
    if (!in.OpenFs(wirePath, mavo::File::kReadText))
        return false;
    FilePieces pieces{in};
    return AppendPieces(spool, pieces, plan, [&] { return in.HasError(); });
}

bool AppendSpoolForm(mavo::File& spool, std::string_view wire, mailtext::ArrivalPlan& plan) {
    TextPieces pieces(wire);
    return AppendPieces(spool, pieces, plan, [] { return false; });
}

}  // namespace mailnet
