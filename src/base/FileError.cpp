#include "base/FileError.h"

#include "base/Cp1252.h"
#include "base/MessageSink.h"
#include "base/StringTable.h"

#include <cstring>

std::string fileErrorText(int errorNumber, const std::string& path)
{
    // The text carries both parts through "%s"; filling them by hand keeps a "%" in a path or
    // in the system text from being taken for a format.
    std::string text = LoadText(29022);
    const std::string parts[2] = {utf8ToCp1252(std::strerror(errorNumber)), utf8ToCp1252(path)};
    size_t from = 0;
    for (const auto& part : parts) {
        const size_t at = text.find("%s", from);
        if (at == std::string::npos) {
            text += "<br>" + part;
            from = text.size();
            continue;
        }
        text.replace(at, 2, part);
        from = at + part.size();
    }
    return text;
}

bool ShowFileError(int errorNumber, const std::string& path)
{
    ShowMessage(fileErrorText(errorNumber, path), MessageStyle::Ok | MessageStyle::IconWarning);
    return false;
}
