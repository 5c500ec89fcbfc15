/*
 * Turns a template and, where there is one, a stored message into a draft body and header values.
 * Reply and forward check the folder and message kind first, expand the template, and gather the
 * message's text in memory. Only then is one encoding chosen for both and everything written to
 * the sink, so a refusal leaves the sink untouched. A failure during writing can leave part of the
 * body there, and the caller must go by the status.
 */
#include "mavo3/compose/reply_draft.h"

#include <vector>

#include "mavo3/compose/reply_rules.h"
#include "mavo3/res/text_ids.h"
#include "mavo3/store/folder_tree.h"
#include "mavo3/store/header_reader.h"
#include "mavo3/store/list_entry.h"
#include "mavo3/store/message_text.h"
#include "mavo3/store/quote_prefix.h"
#include "mavo3/store/text_case.h"
#include "platform/encoding.h"
#include "platform/text_form.h"

namespace mavo::compose {
namespace {

constexpr std::string_view kForwardStart = "--- Forwarded Message ----------\n\n";
// The leading line break puts the mark on its own line even when the body does not end with one.
constexpr std::string_view kForwardEnd = "\n--- End of Forwarded Message ----------\n";

Draft Refuse(unsigned message) {
    Draft d;
    d.status = Draft::Status::Refused;
    d.message = message;
    return d;
}

Draft Nothing() {
    Draft d;
    d.status = Draft::Status::Nothing;
    return d;
}

Draft Fail() {
    Draft d;
    d.status = Draft::Status::Failed;
    return d;
}

bool InOutbox(const store::MailStore& store) {
    return store.FolderName() == store::SystemFolderName(store::kOutbox);
}

// Keeps the lines of the first text/plain part, each with "> " in front.
class MultipartQuoteSink : public store::LineSink {
  public:
    // Lines are matched by their beginning, so the closing "--boundary--" line counts as a
    // delimiter too.
    MultipartQuoteSink(store::LineSink& to, std::string_view boundary)
        : to_(to), delimiter_("--" + std::string(boundary)) {}

    // Lines must arrive with their "\n", because the end of a part's header is recognised as a
    // line that is exactly "\n". Unwanted lines still return true: false would report a failure to
    // the copier.
    bool Append(std::string_view line) override {
        switch (state_) {
            case State::Seek:
                if (line.starts_with(delimiter_)) {
                    state_ = State::PartHeader;
                    textPart_ = false;
                }
                return true;
            case State::PartHeader:
                if (line == "\n") {
                    state_ = textPart_ ? State::Quote : State::Seek;
                } else if (line.starts_with(delimiter_)) {
                    // A new part begins before the header ended, so the type seen so far no longer
                    // applies.
                    textPart_ = false;
                } else if (line.starts_with("Content-Type: text/plain")) {
                    textPart_ = true;
                }
                return true;
            case State::Quote:
                if (line.starts_with(delimiter_)) {
                    // Done is final: later text/plain parts are not quoted.
                    state_ = State::Done;
                    return true;
                }
                out_.assign(store::kPlainQuotePrefix);
                out_.append(line);
                return to_.Append(out_);
            case State::Done:
                return true;
        }
        return true;
    }
    bool Finish() override { return to_.Finish(); }

  private:
    enum class State { Seek, PartHeader, Quote, Done };
    store::LineSink& to_;
    std::string delimiter_;
    State state_ = State::Seek;
    bool textPart_ = false;
    std::string out_;
};

// Keeps the lines it is given for writing after the template.
class KeptLines : public store::LineSink {
  public:
    bool Append(std::string_view line) override {
        // The line is copied into a string of its own, since the view need not stay valid after
        // the call.
        lines_.emplace_back(line);
        return true;
    }
    bool Finish() override { return true; }
    // True when the lines, read as one text, are UTF-8.
    bool Utf8() const {
        // The verdict covers the whole text, so all lines are later written in the same form.
        std::string all;
        for (const std::string& l : lines_)
            all += l;
        return IsUtf8Text(all);
    }
    // Writes the lines, converted from Shift_JIS when `toUtf8`.
    bool WriteTo(store::LineSink& sink, bool toUtf8) const {
        for (const std::string& l : lines_)
            if (!sink.Append(toUtf8 ? SjisToUtf8(l) : l))
                return false;
        return true;
    }

  private:
    std::vector<std::string> lines_;
};

bool WriteText(store::LineSink& sink, std::string_view text) {
    // Line by line, as the sinks take them.
    while (!text.empty()) {
        size_t nl = text.find('\n');
        // Each piece keeps its line break: "a\nb" goes out as "a\n" and "b". An empty text writes
        // nothing and succeeds.
        size_t n = nl == std::string_view::npos ? text.size() : nl + 1;
        if (!sink.Append(text.substr(0, n)))
            return false;
        text.remove_prefix(n);
    }
    return true;
}

}  // namespace

bool QuoteMultipartText(store::MailStore& store, int32_t m, std::string_view boundary,
                        store::LineSink& sink) {
    MultipartQuoteSink quote(sink, boundary);
    return store.CopyBody(m, quote, false);
}

Draft PrepareNewMessage(const DraftContext& ctx, store::LineSink& body) {
    std::string text =
        ExpandTemplate(ctx.templates, TemplateKind::Generic, nullptr, ctx.user, ctx.now);
    // An empty expansion still finishes the sink and returns Ready with an empty body.
    if (!WriteText(body, text) || !body.Finish())
        return Fail();
    return {};
}

Draft PrepareReply(store::MailStore& store, int32_t m, bool toAll, const DraftContext& ctx,
                   store::LineSink& body) {
    // Comes before the outbox test, so an empty outbox gives Nothing, not a refusal.
    if (store.Count() == 0)
        return Nothing();
    if (InOutbox(store))
        return Refuse(res::kMsgNoReplyFromOutbox);
    std::vector<std::string> lines;
    if (!store.HeaderLines(m, lines))
        return Fail();
    int kind = store::ClassifyHeader(lines);
    // Multipart mail passes here, as its text part can be quoted below; forwarding accepts the
    // plain kind alone.
    if (kind == store::kKindBase64 || kind == store::kKindUuencode)
        return Refuse(res::kMsgBinaryMail);

    TemplateSource source = TemplateSourceOf(lines);
    std::string text =
        ExpandTemplate(ctx.templates, TemplateKind::Reply, &source, ctx.user, ctx.now);
    const std::string prefix =
        store::QuotePrefix(ctx.templates.quoteString, ctx.templates.nameInQuotePrefix,
                           store::ExtractAddress(source.sender));
    // Mail read by its MIME structure is quoted as the reader sees it, every
    // character kept; the old reading quotes the stored Shift_JIS lines.
    KeptLines quote;
    const store::ReadableCopy readable = store::CopyReadableText(store, m, quote, prefix);
    bool copied;
    // Any result other than kOldReading is final: a failed readable copy ends the reply and is not
    // retried the old way.
    if (readable != store::ReadableCopy::kOldReading) {
        copied = readable == store::ReadableCopy::kCopied;
    } else if (kind == store::kKindMultipart) {
        copied = QuoteMultipartText(store, m, store::BoundaryOf(lines), quote);
    } else {
        copied = store.CopyBody(m, quote, true, prefix);
    }
    if (!copied)
        return Fail();
    // One form for the draft: the template follows the quote into UTF-8.
    const bool quoteUtf8 = readable == store::ReadableCopy::kCopied && quote.Utf8();
    // UTF-8 wins if either side has it. A UTF-8 template with a Shift_JIS quote has the quote
    // converted; a UTF-8 quote has the template converted. With neither, both stay as Shift_JIS.
    const bool utf8 = quoteUtf8 || IsUtf8Text(text);
    if (!WriteText(body, TextInForm(text, utf8)) || !quote.WriteTo(body, utf8 && !quoteUtf8) ||
        !body.Finish())
        return Fail();

    Draft d;
    ReplyRecipients r = ReplyRecipientsOf(lines, toAll, ctx.user.mailAddress);
    d.to = std::move(r.to);
    d.cc = std::move(r.cc);
    d.subject = ReplySubject(source.subject);
    // Marked only once the body is completely written, so a failed reply leaves the message
    // unmarked. The outcome of marking travels in `replied` and does not change the status.
    d.replied = store.SetFlag(m, store::kFlagReplied);
    return d;
}

Draft PrepareForward(store::MailStore& store, int32_t m, const DraftContext& ctx,
                     store::LineSink& body) {
    if (store.Count() == 0)
        return Nothing();
    if (InOutbox(store))
        return Refuse(res::kMsgNoForwardFromOutbox);
    std::vector<std::string> lines;
    if (!store.HeaderLines(m, lines))
        return Fail();
    // Stricter than a reply: multipart mail is refused as well.
    if (store::ClassifyHeader(lines) != store::kKindPlain)
        return Refuse(res::kMsgBinaryMail);

    TemplateSource source = TemplateSourceOf(lines);
    std::string text =
        ExpandTemplate(ctx.templates, TemplateKind::Forward, &source, ctx.user, ctx.now);
    if (text.empty())
        text = "\n\n";
    text.append(kForwardStart);
    KeptLines copy;
    // The empty prefix leaves the lines unquoted; the forward marks set them apart instead.
    const store::ReadableCopy readable = store::CopyReadableText(store, m, copy, {});
    if (readable == store::ReadableCopy::kFailed ||
        (readable == store::ReadableCopy::kOldReading && !store.CopyBody(m, copy, false)))
        return Fail();
    const bool copyUtf8 = readable == store::ReadableCopy::kCopied && copy.Utf8();
    const bool utf8 = copyUtf8 || IsUtf8Text(text);
    // The closing mark is plain ASCII, the same bytes in either encoding, so it needs no
    // conversion.
    if (!WriteText(body, TextInForm(text, utf8)) || !copy.WriteTo(body, utf8 && !copyUtf8) ||
        !WriteText(body, kForwardEnd) || !body.Finish())
        return Fail();
    Draft d;
    d.subject = ForwardSubject(source.subject);
    return d;
}

Draft PrepareReEdit(store::MailStore& store, int32_t m, store::LineSink& body) {
    std::vector<std::string> lines;
    // The body goes straight to the sink: no template is joined to it, so there is no common
    // encoding to choose. There is no folder check either, so the status is Ready or Failed.
    if (!store.HeaderLines(m, lines) || !store.CopyBody(m, body, false))
        return Fail();
    Draft d;
    // Nothing is left out of To or Cc, unlike a reply to all, which drops the user's own address.
    d.to = store::ToListOf(lines, store::kKeepAllAddresses);
    d.cc = store::CcListOf(lines, store::kKeepAllAddresses);
    d.subject = store::SubjectTextOf(lines);
    return d;
}

}  // namespace mavo::compose
