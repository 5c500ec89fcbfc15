// Single header values of a stored message, for replying, forwarding,
// sending and the body view. Each reader positions the store on the message
// and reads its header lines (continuations joined) up to the empty line.
//
// Header names match at the start of the joined line, case-sensitive and with
// the blank after the colon, unless said otherwise. "Decoded" means MIME
// encoded-words decoded and JIS converted to Shift_JIS.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mavo3/store/list_entry.h"

namespace mavo::store {

class MailStore;

// True when MIME_DECODE reads every encoded word of a header value: each
// "=?" opens "=?ISO-2022-JP?B?" or "=?iso-2022-jp?B?", and the value holds no
// UTF-8 text. Such values keep their old decoding byte for byte.
bool IsLegacyHeaderValue(std::string_view raw);
// A header value for the list and the program's Shift_JIS texts: MIME_DECODE
// then JIS_TO_SJIS for a legacy value; otherwise every encoded-word form
// decoded and converted to Shift_JIS, a character Shift_JIS lacks as "〓".
std::string DecodeHeaderText(std::string_view raw);
// The same value as UTF-8 for the screen, every character kept.
std::string DecodeHeaderUtf8(std::string_view raw);
// The same value as text the compose window keeps (platform/text_form.h):
// the Shift_JIS of the old decoding for a legacy value, else Shift_JIS where
// that holds every character, UTF-8 otherwise. Replies and forwards take
// their values so.
std::string DecodeHeaderKept(std::string_view raw);
// The file name a part's Content-Type or Content-Disposition line gives, in
// Shift_JIS: the old reading (the text in double quotes after "name=",
// decoded) when it is quoted and legacy, else the "name" (or "filename")
// parameter with RFC 2231 and RFC 2047 forms decoded. "" when none.
std::string FieldFileName(std::string_view line);

// Message kind 0-3 (MessageKind).
int Classify(MailStore& store, int32_t m);
// The multipart boundary (text between the double quotes after "BOUNDARY=" of
// the first "content-type: multipart/mixed" line, any case); "" when missing.
std::string Boundary(MailStore& store, int32_t m);
// Raw value of the first "Date: " line, or "".
std::string DateValue(MailStore& store, int32_t m);
// Decoded value of the last "From: " line, else of the last "From " line.
std::string SenderDisplay(MailStore& store, int32_t m);
// ExtractAddress(SenderDisplay), "" when that is empty.
std::string SenderAddress(MailStore& store, int32_t m);
// ExtractAddress of the last "Reply-To: ", else "Return-Path: ", else
// "From: ", else "From " value; "" when none.
std::string ReplyAddress(MailStore& store, int32_t m);
// Decoded value of the first "Subject: " line, or "".
std::string SubjectText(MailStore& store, int32_t m);
// The addresses of the first "To: " line (ToList) or the first line whose
// first four characters are "cc: " in any case (CcList), joined by "," with
// no blanks, leaving out every piece that contains `leaveOut`. Pass
// kKeepAllAddresses to keep every address.
constexpr std::string_view kKeepAllAddresses = "????????";
std::string ToList(MailStore& store, int32_t m, std::string_view leaveOut);
std::string CcList(MailStore& store, int32_t m, std::string_view leaveOut);
// Raw value of the first line beginning "message-id: " in any case, or "".
std::string MessageId(MailStore& store, int32_t m);
// The decoded "name=" value of the first application/octet-stream or
// application/x-uuencode Content-Type line (any case); "" when missing.
std::string BinaryAttachmentName(MailStore& store, int32_t m);

// The same readers over header lines already read (joined, without "\n").
int ClassifyHeader(const std::vector<std::string>& lines);
std::string BoundaryOf(const std::vector<std::string>& lines);
std::string DateValueOf(const std::vector<std::string>& lines);
std::string SenderDisplayOf(const std::vector<std::string>& lines);
std::string ReplyAddressOf(const std::vector<std::string>& lines);
std::string SubjectTextOf(const std::vector<std::string>& lines);
// SenderDisplayOf and SubjectTextOf with every character kept
// (DecodeHeaderKept).
std::string SenderDisplayKeptOf(const std::vector<std::string>& lines);
std::string SubjectKeptOf(const std::vector<std::string>& lines);
std::string ToListOf(const std::vector<std::string>& lines, std::string_view leaveOut);
std::string CcListOf(const std::vector<std::string>& lines, std::string_view leaveOut);
std::string MessageIdOf(const std::vector<std::string>& lines);
std::string BinaryAttachmentNameOf(const std::vector<std::string>& lines);

// An address out of a header value: the text between the first "<" and the
// next ">" (to the end without one); else the text before the first "(" with
// blanks and tabs removed; else the whole text without blanks and tabs.
std::string ExtractAddress(std::string_view text);

// The key the subject ordering compares: the text without its leading
// "Re:", "Re :", "Fw:", "Fw :" and "Re^...:" marks (any case, any mix) and
// leading blanks and tabs. A text that begins with "RE^" and holds no ":"
// keeps that mark (stripping stops there). A tagged field ("[B] ", "[M] ")
// keeps its whole text.
std::string SubjectKey(std::string_view subject);

}  // namespace mavo::store
