// Signature files: "<name>.sig" text files (Shift_JIS, or UTF-8 for what
// Shift_JIS cannot hold: platform/text_form.h; line feeds) in the
// home directory, listed, read, written and deleted for the signature editor
// and offered by the compose window.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mavo::compose {

inline constexpr size_t kSignatureNameLimit = 8;     // name without ".sig"
inline constexpr size_t kSignatureLineLimit = 128;   // bytes a saved line keeps
inline constexpr size_t kSignaturePieceLimit = 255;  // bytes a loaded line holds
inline constexpr std::string_view kDefaultSignature = "default.sig";

// home + "/" (unless home ends with one) + fileName.
std::string SignaturePath(std::string_view home, std::string_view fileName);
// The file names (with extension) of the regular files "*.sig" in home
// (extension in any case), sorted without regard to case.
std::vector<std::string> ListSignatures(std::string_view home);

// The compose window's signature list: the files, or "default.sig" alone
// when there are none; the first that begins with `setting` (the Signature
// setting, compared without regard to case) is selected.
struct SignatureChoices {
    std::vector<std::string> names;
    std::optional<size_t> selected;
};
SignatureChoices ComposeSignatureChoices(std::string_view home, std::string_view setting);
// The signature file a message takes: none ("") when signatures are not
// added or none is chosen.
std::string SignatureFor(std::string_view home, std::string_view chosen, bool addSignature);

// The text for the editor: the file's lines, each cut into pieces of at most
// 255 bytes (never inside a character; counted as the field limits count),
// each piece ended by
// "\r\n". False when the file cannot be read.
bool LoadSignature(std::string_view path, std::string& text);
// Writes the editor's lines ("\r\n" or "\n" separated), each cut to 128
// bytes (never inside a double-byte character) and ended by "\n"; the file
// is replaced atomically. False when it cannot be written.
bool SaveSignature(std::string_view path, std::string_view text);
bool DeleteSignature(std::string_view path);

// 0, or message 9 (too long) or 10 (empty) for a name typed in the editor.
unsigned CheckSignatureName(std::string_view name);
// The listed name that begins with `fileName` (case ignored): saving over it
// asks message 11 first.
std::optional<size_t> FindSignature(const std::vector<std::string>& names,
                                    std::string_view fileName);
// The list entry without its last four characters (".sig").
std::string SignatureName(std::string_view fileName);

}  // namespace mavo::compose
