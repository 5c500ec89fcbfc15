// The desktop's common dialogs (file open and save, font, colour, printer
// setup) behind one interface, so that tests can answer them. Texts and paths
// are the program's Shift_JIS.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/rgb.h"
#include "platform/types.h"

class QPrinter;

namespace mavo::qt {

class CommonDialogs {
  public:
    struct FileRequest {
        MAVO_HWND owner = nullptr;
        std::string title;
        // "description|pattern;pattern|...||", as the string table holds it.
        std::string filter;
        std::string initialDir;
        std::string initialName;
        bool mustExist = false;  // open: only existing files can be chosen
    };
    struct FontChoice {
        std::string face;
        int sizeTenths = 90;  // tenths of a point
    };

    virtual ~CommonDialogs() = default;
    // The chosen path, nothing on Cancel.
    virtual std::optional<std::string> OpenFile(const FileRequest& r) = 0;
    virtual std::optional<std::string> SaveFile(const FileRequest& r) = 0;
    virtual std::optional<FontChoice> ChooseFont(MAVO_HWND owner, const FontChoice& current,
                                                 bool fixedPitchOnly) = 0;
    virtual std::optional<Rgb> ChooseColor(MAVO_HWND owner, Rgb current) = 0;
    // Lets the user pick and set up a printer; false on Cancel.
    virtual bool PrinterSetup(MAVO_HWND owner, QPrinter& printer) = 0;
};

// Qt's own dialogs (the non-native ones, so that they run through ExecModal).
class QtCommonDialogs : public CommonDialogs {
  public:
    std::optional<std::string> OpenFile(const FileRequest& r) override;
    std::optional<std::string> SaveFile(const FileRequest& r) override;
    std::optional<FontChoice> ChooseFont(MAVO_HWND owner, const FontChoice& current,
                                         bool fixedPitchOnly) override;
    std::optional<Rgb> ChooseColor(MAVO_HWND owner, Rgb current) override;
    bool PrinterSetup(MAVO_HWND owner, QPrinter& printer) override;
};

// The dialogs in force (Qt's by default); the setter returns the previous
// ones, nullptr restores Qt's.
CommonDialogs& Dialogs();
CommonDialogs* SetCommonDialogs(CommonDialogs* d);

// "desc|*.a;*.b|desc2|*.c||" as a Qt name filter list ("desc (*.a *.b);;...").
std::string QtFilterOf(std::string_view filter);

}  // namespace mavo::qt
