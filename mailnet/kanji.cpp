/*
 * Folds the lines of a text into one kanji code, converts them to and from Shift_JIS through
 * jcodec, and measures pieces for splitting Shift_JIS text.
 */
#include "mailnet/kanji.h"

#include "jcodec/jcodec.hpp"
#include "platform/encoding.h"

namespace mailnet {

bool HasJisEscape(std::string_view text) {
    // Written as i + 1 because size() - 1 would wrap around for an empty text.
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '\x1b' && (text[i + 1] == '$' || text[i + 1] == '('))
            return true;
    return false;
}

KanjiCode DetectLine(std::string_view line, KanjiCode sofar) {
    if (HasJisEscape(line))
        return kJis;
    // kEuc doubles as "undecided": only then is the line examined, and a code found earlier stays
    // unless an escape overrides it.
    if (sofar != kEuc)
        return sofar;
    return jcodec::CheckEucOrSjis(line) == kSjis ? kSjis : kEuc;
}

std::string ToSjis(std::string_view line, KanjiCode code) {
    switch (code) {
        case kEuc:
            return jcodec::EucToSjis(line);
        case kJis:
            return jcodec::JisToSjis(line);
        case kSjis:
        case kUtf8:
            break;
    }
    return std::string(line);
}

std::string FromSjis(std::string_view line, KanjiCode code) {
    switch (code) {
        case kEuc:
            return jcodec::SjisToEuc(line);
        case kJis:
            return jcodec::SjisToJis(line);
        case kSjis:
        case kUtf8:
            break;
    }
    return std::string(line);
}

size_t SjisPieceLength(std::string_view text, size_t max) {
    if (text.size() <= max)
        return text.size();
    size_t i = 0;
    while (i < max) {
        size_t step = mavo::IsSjisLead(static_cast<unsigned char>(text[i])) ? 2 : 1;
        // With max 4 and character widths 1, 2, 2 the third would reach 5, so the piece ends at 3.
        if (i + step > max)
            break;
        i += step;
    }
    return i == 0 ? 1 : i;
}

}  // namespace mailnet
