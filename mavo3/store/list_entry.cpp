/*
 * Turns a message header into what the mail list shows. ParseListHeader picks the fields out of
 * the header lines, ListKeyRecord::From cuts them to their byte limits with the help of
 * MakeDateText and KindTag, and FormatListLine lays the pieces out in fixed columns. These
 * functions keep nothing between calls. ListKeyTable holds the records in list order, and its
 * message numbers have to follow those of the folder when a message is removed.
 */
#include "mavo3/store/list_entry.h"

#include <algorithm>

#include "mavo3/store/header_reader.h"
#include "mavo3/store/text_case.h"
#include "platform/encoding.h"

namespace mavo::store {

namespace {

// Text handed on as C strings ends at a NUL byte.
std::string CutAtNul(std::string s) {
    size_t z = s.find('\0');
    if (z != std::string::npos) {
        s.resize(z);
    }
    return s;
}

// A run of blanks is one separator, so no word is empty and MakeDateText can look at the first
// byte of w[0]. The views point into `s`, which must outlive them.
std::vector<std::string_view> Words(std::string_view s) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == ' ') {
            ++i;
        }
        size_t j = i;
        while (j < s.size() && s[j] != ' ') {
            ++j;
        }
        if (j > i) {
            words.push_back(s.substr(i, j - i));
        }
        i = j;
    }
    return words;
}

// Status columns, date text, "[", the 20 sender columns, "] ": where the tag
// and subject begin.
size_t SubjectColumn(std::string_view dateText) {
    // Must add up to what FormatListLine puts before the tag: a date text of 14 bytes gives 3 + 14
    // + 1 + 20 + 2 = 40.
    return 3 + dateText.size() + 1 + 20 + 2;
}

}  // namespace

ListHeader ParseListHeader(const std::vector<std::string>& lines) {
    ListHeader h;
    // Shaped so that MakeDateText can take it apart: the first "--" is skipped like a weekday and
    // the rest becomes "--/--/-- --:--".
    std::string date = "-- -- --- -- --:--";
    std::string received;
    bool receivedFound = false;
    std::string encoding;
    int state = kKindPlain;
    for (const std::string& line : lines) {
        std::string_view l = line;
        if (l.starts_with("From: ")) {
            h.sender = CutAtNul(DecodeHeaderText(l.substr(6)));
        } else if (l.starts_with("Subject: ")) {
            h.subject = CutAtNul(DecodeHeaderText(l.substr(9)));
        } else if (l.starts_with("Received: ")) {
            size_t semi = l.find(';');
            // Each relay puts its own Received line on top, so the first one with a ";" is the
            // latest. The std::min keeps substr in range when the line ends right at the ";".
            if (!receivedFound && semi != std::string_view::npos) {
                received = l.substr(std::min(semi + 2, l.size()));
                receivedFound = true;
            }
        } else if (l.starts_with("Date: ")) {
            date = l.substr(6);
        } else if (l.starts_with("Content-Transfer-Encoding: ")) {
            encoding = line;
        } else if (l.starts_with("Content-Type: ")) {
            std::string v = SjisLower(l.substr(14));
            if (v.starts_with("application/octet-stream")) {
                state = kKindBase64;
            } else if (v.starts_with("application/x-uuencode")) {
                state = kKindUuencode;
            } else if (v.starts_with("multipart/mixed")) {
                state = kKindMultipart;
            }
        }
    }
    // Settled after the loop because the encoding line may stand before or after the type. An
    // octet-stream without a base64 or uuencode encoding is listed as plain.
    if (state == kKindBase64) {
        std::string up = SjisUpper(encoding);
        bool enc =
            up.find("BASE64") != std::string::npos || up.find("X-UUENCODE") != std::string::npos;
        state = enc ? kKindBase64 : kKindPlain;
    } else if (state == kKindUuencode) {
        // A uuencode type needs no encoding line and is listed as kind 1, so kind 3 never leaves
        // this function.
        state = kKindBase64;
    }
    h.kind = state;
    h.dateSource = CutAtNul(receivedFound ? received : date);
    return h;
}

// Takes the words by position: "Tue, 5 Mar 2024 10:20:30 +0900" gives "24/03/05 10:20" and seconds
// "30". The zone is not applied. Missing words stay empty, so an odd source gives a shorter text
// and no failure.
DateText MakeDateText(std::string_view source) {
    std::vector<std::string_view> w = Words(source);
    // The first word is the weekday ("Tue,"); a date written without one
    // starts with the day of the month, which is not skipped.
    size_t first = (!w.empty() && !(w[0][0] >= '0' && w[0][0] <= '9')) ? 1 : 0;
    auto word = [&](size_t k) {
        return first + k < w.size() ? std::string(w[first + k]) : std::string();
    };
    std::string day = word(0);
    std::string monthWord = word(1);
    std::string year = word(2);
    std::string time = word(3);
    DateText d;
    if (time.size() == 8) {
        d.seconds = time.substr(6, 2);
        time.resize(5);
    }
    if (year.size() == 4) {
        year.erase(0, 2);
    }
    std::string month;
    if (!monthWord.empty()) {
        if (monthWord[0] == '-') {
            month = "--";
        } else {
            static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
            // A month word that matches none of the names, which are compared with their case,
            // comes out as "13".
            int m = 13;
            for (int k = 0; k < 12; ++k) {
                if (monthWord == kMonths[k]) {
                    m = k + 1;
                    break;
                }
            }
            month = {static_cast<char>('0' + m / 10), static_cast<char>('0' + m % 10)};
        }
    }
    if (!day.empty() && day.size() < 2) {
        day.insert(0, 2 - day.size(), '0');
    }
    d.text = year + "/" + month + "/" + day + " " + time;
    return d;
}

std::string_view KindTag(int kind) {
    switch (kind) {
        case kKindBase64:
        case kKindUuencode:
            return "[B] ";
        case kKindMultipart:
            return "[M] ";
        default:
            return "";
    }
}

std::string SenderColumn(std::string_view sender) {
    constexpr size_t kWidth = 20;
    if (sender.size() <= kWidth) {
        return std::string(sender);
    }
    // The walk starts at the first byte because a Shift_JIS trail byte can look like a lead byte.
    // With a lead byte at index 19, 19 + 2 passes 20 and only 19 bytes are kept.
    size_t i = 0;
    while (i < kWidth) {
        size_t step = IsSjisLead(static_cast<unsigned char>(sender[i])) ? 2 : 1;
        if (i + step > kWidth) {
            return std::string(sender.substr(0, kWidth - 1));
        }
        i += step;
    }
    return std::string(sender.substr(0, kWidth));
}

std::string FormatListLine(std::string_view dateText, std::string_view sender,
                           std::string_view tagAndSubject, int flags) {
    std::string line = "   ";
    line += dateText;
    size_t column = line.size() + 1;  // the first blank inside the bracket
    line += '[';
    line.append(20, ' ');
    line += "] ";
    line += tagAndSubject;
    std::string s = SenderColumn(sender);
    // Overwrites as many blanks as the sender has bytes, so a short sender stays padded and "] "
    // keeps its column.
    line.replace(column, s.size(), s);
    if (flags & 1) {
        line[0] = 'R';
    }
    if (flags & 2) {
        line[1] = 'S';
    }
    if (line.size() > kMaxListLine) {
        line.resize(kMaxListLine);
    }
    return line;
}

std::string_view ListLineSubject(std::string_view dateText, std::string_view tagAndSubject) {
    const size_t column = SubjectColumn(dateText);
    if (column >= kMaxListLine) {
        return {};
    }
    // With a date text of 14 bytes this leaves 511 - 40 = 471 bytes, the same cut FormatListLine
    // makes on the whole line.
    return tagAndSubject.substr(0, kMaxListLine - column);
}

ListKeyRecord ListKeyRecord::From(int32_t number, const ListHeader& header) {
    ListKeyRecord r;
    r.message = number;
    DateText d = MakeDateText(header.dateSource);
    r.date = d.text.substr(0, kDateBytes);
    r.seconds = d.seconds.substr(0, kSecondsBytes);
    r.sender = header.sender.substr(0, kSenderBytes);
    std::string_view tag = KindTag(header.kind);
    if (tag.empty()) {
        r.tagAndSubject = header.subject.substr(0, kSubjectBytes);
    } else {
        // A tag has 4 bytes, and 4 + 107 is the same 111 bytes an untagged subject may take.
        r.tagAndSubject = std::string(tag) + header.subject.substr(0, kTaggedSubjectBytes);
    }
    return r;
}

int32_t ListKeyTable::MessageAt(int32_t position) const {
    if (position < 0 || position >= Size()) {
        return -1;
    }
    return records_[position].message;
}

int32_t ListKeyTable::PositionOf(int32_t message) const {
    for (int32_t k = 0; k < Size(); ++k) {
        if (records_[k].message == message) {
            return k;
        }
    }
    return -1;
}

void ListKeyTable::Remove(int32_t message) {
    int32_t at = PositionOf(message);
    if (at >= 0) {
        records_.erase(records_.begin() + at);
    }
    // Runs even when no record held the message, since the folder's numbers moved anyway: after
    // message 3 goes, message 4 is called 3.
    for (ListKeyRecord& r : records_) {
        if (r.message > message) {
            --r.message;
        }
    }
}

}  // namespace mavo::store
