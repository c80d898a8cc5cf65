/*
 * Builds the failed-file warning from string 29022, the system's error text and the path in
 * Windows-1252, and shows it in one call that answers false.
 */
#include "base/FileError.h"

#include "base/Cp1252.h"
#include "base/MessageSink.h"
#include "base/StringTable.h"
#include "base/SystemErrorText.h"

std::string fileErrorText(int errorNumber, const std::string& path)
{
    return fillText(LoadText(29022), {systemErrorText(errorNumber), utf8ToCp1252(path)});
}

bool ShowFileError(int errorNumber, const std::string& path)
{
    ShowMessage(fileErrorText(errorNumber, path), MessageStyle::Ok | MessageStyle::IconWarning);
    return false;
}
