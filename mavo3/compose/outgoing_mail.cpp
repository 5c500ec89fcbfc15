/*
 * Prepares a message for the wire, hands it to the transport and files the copy that is kept.
 * Prepare settles one wire code for the whole message and derives two sets of texts: subjectText_,
 * bodyText_ and their like are in the wire form as written and feed FileSavedCopy, while subject_,
 * bodyPath_ and theirs are widened where needed and feed Deliver. Prepare must succeed before
 * either is called; after that a message can be delivered repeatedly. The temporary files are
 * members, so the object has to outlive the deliveries and the saved copy.
 */
#include "mavo3/compose/outgoing_mail.h"

#include "jcodec/jcodec.h"
#include "mavo3/compose/compose_fields.h"
#include "mavo3/compose/katakana_widen.h"
#include "mavo3/compose/saved_copy.h"
#include "mavo3/compose/send_texts.h"
#include "platform/encoding.h"
#include "platform/file.h"
#include "platform/message_id.h"
#include "platform/text_form.h"
#include "platform/ui.h"

namespace mavo::compose {
namespace {

bool EmptyFile(const std::string& fsPath) {
    File f;
    return f.OpenFs(fsPath, File::kWriteBinary) && f.Close();
}

// `from` copied into a new temporary file with its half-width katakana
// widened; `to` keeps the program path of the copy. False when the copy
// could not be made (the caller keeps the original).
bool WidenedCopy(const std::string& from, TempFile& file, std::string& to) {
    if (!file.Create("mavo"))
        return false;
    const std::string path = FromFsName(file.Path());
    if (!WidenKatakanaFile(from, path))
        return false;
    to = path;
    return true;
}

// The name and extension of a program path.
std::string_view BaseName(std::string_view path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// A text of the given form travels in ISO-2022-JP.
bool Fits(std::string_view text, bool utf8) {
    return utf8 ? Utf8ToJisSjis(text).has_value() : SjisFitsJis(text);
}

}  // namespace

bool PreparedMail::FitsItsCode(std::string_view body, std::string_view signature) const {
    // Subject and name are checked ahead of the BIN shortcut because Prepare dereferences their
    // conversions for BIN too. The test is the same for EUC, JIS and Shift_JIS; kanjiCode is not
    // consulted.
    if (!Fits(mail_.subject, mail_.utf8) || !TextToJisSjis(sender_.realName))
        return false;
    if (mail_.type == kTypeBin)
        return true;
    if (!Fits(body, mail_.utf8) || !TextToJisSjis(signature))
        return false;
    // Only the last path component counts: for /data/a.txt just a.txt is tested, so a directory
    // name cannot force UTF-8.
    if (mail_.type == kTypeMulti) {
        for (const std::string& path : SplitAttachments(mail_.attachments))
            if (!SjisFitsJis(BaseName(path)))
                return false;
    }
    return true;
}

bool PreparedMail::TextFile(const std::string& path, std::string_view bytes, bool utf8,
                            TempFile& copy, std::string& textPath) const {
    const bool wireUtf8 = wireCode_ == kCodeUtf8;
    // With equal forms no copy is made and the path is the caller's own file, which must then stay
    // in place and unchanged until the last delivery and the saved copy.
    if (utf8 == wireUtf8) {
        textPath = path;
        return true;
    }
    std::string text;
    if (wireUtf8) {
        text = SjisToUtf8(bytes);
    } else if (auto sjis = Utf8ToJisSjis(bytes)) {
        text = std::move(*sjis);
    } else {
        return false;
    }
    if (!copy.Create("mavo"))
        return false;
    textPath = FromFsName(copy.Path());
    File out;
    return out.Open(textPath, File::kWriteBinary) && out.Write(text) && out.Close();
}

std::string PreparedMail::WireAddress(const std::string& text) const {
    return TextInForm(text, wireCode_ == kCodeUtf8);
}

bool PreparedMail::Prepare(const OutgoingMail& mail, const SenderInfo& sender, MAVO_HWND owner) {
    // Stored first, because FitsItsCode works on the members and not on the arguments.
    mail_ = mail;
    sender_ = sender;
    // What decides the code: every text of the message.
    std::string body, signature;
    // A BIN body is an encoded attachment, so it is not read here, nor converted or widened below.
    if (mail.type != kTypeBin) {
        if (!ReadFile(mail.bodyPath, body))
            return false;
        // A signature that cannot be read is left out, as MAILNET does.
        if (!mail.signaturePath.empty() && !ReadFile(mail.signaturePath, signature))
            mail_.signaturePath.clear();
    }
    // Must be set before TextFile and WireAddress run, since both read it. One character that does
    // not fit, in any of the texts checked, moves the whole message to UTF-8.
    wireCode_ = FitsItsCode(body, signature) ? mail.kanjiCode : int16_t{kCodeUtf8};
    const bool wireUtf8 = wireCode_ == kCodeUtf8;

    // The texts in the wire code's form, as the saved copy keeps them.
    if (wireUtf8) {
        subjectText_ = mail.utf8 ? mail.subject : SjisToUtf8(mail.subject);
        realNameText_ = TextToUtf8(sender.realName);
    } else {
        // Both optionals hold a value here: a wire code other than UTF-8 means that FitsItsCode
        // returned true, and it made these same conversions.
        subjectText_ = mail.utf8 ? *Utf8ToJisSjis(mail.subject) : mail.subject;
        realNameText_ = *TextToJisSjis(sender.realName);
    }
    bodyText_ = mail.bodyPath;
    signatureText_.clear();
    if (mail.type != kTypeBin) {
        if (!TextFile(mail.bodyPath, body, mail.utf8, bodyCopy_, bodyText_))
            return false;
        // Tests mail_ and not `mail`, since an unreadable signature was cleared only in the
        // member.
        if (!mail_.signaturePath.empty() &&
            !TextFile(mail_.signaturePath, signature, IsUtf8Text(signature), signatureCopy_,
                      signatureText_))
            return false;
    }

    // Header words travel as ISO-2022-JP, which has no half-width katakana;
    // neither has EUC-JP as the codecs write it, so the text goes widened
    // in those codes. UTF-8 carries them as they are.
    realName_ = wireUtf8 ? realNameText_ : WidenHalfWidthKatakana(realNameText_);
    subject_ = wireUtf8 ? subjectText_ : WidenHalfWidthKatakana(subjectText_);
    // In Shift_JIS the subject and name above are widened, but the body and signature keep their
    // half-width katakana. A UTF-8 body sent in JIS ends up in two temporary files: bodyCopy_
    // holds it converted, body_ converted and widened.
    const bool widen = mail.type != kTypeBin && !wireUtf8 && wireCode_ != kCodeSjis;
    bodyPath_ = bodyText_;
    if (widen && !WidenedCopy(bodyText_, body_, bodyPath_))
        return false;
    signaturePath_ = signatureText_;
    if (widen && !signatureText_.empty() &&
        !WidenedCopy(signatureText_, signature_, signaturePath_))
        return false;

    // Stays empty for TEXT and BIN, and Deliver passes an empty path on as a null pointer.
    attachPath_.clear();
    if (mail.type == kTypeMulti) {
        if (!attach_.Create("mavo"))
            return false;
        attachPath_ = FromFsName(attach_.Path());
        EmptyFile(attach_.Path());
        WaitCursorScope wait;
        MIME_FILEENCODE(owner, mail.attachments.c_str(), attachPath_.c_str());
    }
    return true;
}

std::optional<SendOutcome> PreparedMail::Deliver(SmtpTransport& smtp,
                                                 const MailAddresses& addresses,
                                                 const std::string& messageId,
                                                 const std::string& mailer,
                                                 const std::optional<JournalEntry>& journal) const {
    // Settled before the journal and the transport are called, so that both get the same id.
    const std::string id = messageId.empty() ? MakeMessageId(sender_.address) : messageId;
    const std::string mailerText = mailer.empty() ? MailerText() : mailer;
    // Named locals, because the record keeps only pointers to their characters, which must stay
    // valid through Send.
    const std::string to = WireAddress(addresses.to), cc = WireAddress(addresses.cc),
                      bcc = WireAddress(addresses.bcc), replyTo = WireAddress(addresses.replyTo);
    const MailRecord record{sender_.address.c_str(),
                            to.c_str(),
                            cc.c_str(),
                            bcc.c_str(),
                            replyTo.c_str(),
                            realName_.c_str(),
                            subject_.c_str(),
                            bodyPath_.c_str(),
                            signaturePath_.empty() ? nullptr : signaturePath_.c_str(),
                            attachPath_.empty() ? nullptr : attachPath_.c_str(),
                            wireCode_,
                            mail_.type};
    // Without the record a crash could send the message twice.
    if (journal && !journal->journal.Sending(journal->position, journal->key, id))
        return std::nullopt;
    const SendOutcome outcome = smtp.Send(record, mailerText.c_str(), id);
    if (journal) {
        // Accepted and refused deliveries are recorded by the message's position. An unknown
        // outcome is neither, and is recorded with the message's key and id instead.
        switch (outcome) {
            case SendOutcome::kAccepted:
                journal->journal.Accepted(journal->position);
                break;
            case SendOutcome::kRefused:
                journal->journal.Refused(journal->position);
                break;
            case SendOutcome::kUnknown:
                journal->journal.Hold(journal->key, id);
                break;
        }
    }
    return outcome;
}

bool PreparedMail::FileSavedCopy(std::string_view home, std::string_view to, std::string_view cc,
                                 std::time_t now) const {
    // Reads bodyText_ and not bodyPath_, so the copy keeps half-width katakana that was widened
    // for the wire.
    File body;
    if (!body.Open(bodyText_, File::kReadText))
        return false;
    const SavedCopyFields fields{subjectText_, WireAddress(std::string(to)),
                                 WireAddress(std::string(cc)), signatureText_};
    // Carries the name in the wire code's form; the one in sender_ may still be in the other form.
    const SenderInfo sender{realNameText_, sender_.address, sender_.outBoxSave};
    if (wireCode_ == kCodeUtf8)
        return WriteUtf8SavedCopy(home, fields, sender, body, now);
    return WriteSavedCopy(home, fields, sender, body, now);
}

}  // namespace mavo::compose
