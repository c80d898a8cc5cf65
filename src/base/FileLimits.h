#pragma once

#include <cstdint>
#include <string>

// How large an outside file of each kind may be before the program refuses to read it. A
// reader holds the whole file and works on copies of its lines, so an unbounded file (a
// damaged download, a device such as /dev/zero) would take all memory and end the program.
// The limits lie far above what real files of each kind reach: a bank's CSV export of
// 100 000 lines is about 16 MB, a QIF file of a whole household's history some 10 MB, a
// language file 100 kB, a settings file a few kB.
namespace FileLimits {

constexpr uint64_t MiB = 1024 * 1024;
// QIF, CSV and PayPal activity files, MT940 statement files.
constexpr uint64_t ImportFile = 128 * MiB;
// Text files of the program (language files, texts read with CUniStdioFile).
constexpr uint64_t TextFile = 64 * MiB;
// Profile and settings files (data.ini, the user's profile, CSV profiles, language profiles),
// the bank directory, the help file, the journals of the program's own runs.
constexpr uint64_t SettingsFile = 16 * MiB;
// The longest line of a text-like outside file; longer lines are damage, not data.
constexpr size_t LineLength = 64 * 1024;

enum class ReadResult
{
    Ok,
    Missing,    // the file does not exist
    Failed,     // it cannot be opened or read (error says why)
    TooLarge,   // it holds more than the limit (error says so)
    OutOfMemory // memory ran out while reading it
};

// Reads the whole file at path, at most limit bytes; anything longer is refused without
// reading further. error receives a Windows-1252 text with the path (English system text for
// Missing and Failed, the string-table text for TooLarge and OutOfMemory). bytes is cleared on
// every failure.
ReadResult ReadWholeFile(const std::string& path, uint64_t limit, std::string& bytes, std::string& error);

// The string-table text saying that the file is larger than limit (Windows-1252 markup-free).
std::string TooLargeText(const std::string& path, uint64_t limit);

// Whether a line of text is longer than LineLength; line receives the number (1 = first) of
// the first one that is.
bool HasOverlongLine(const std::string& text, int& line);

} // namespace FileLimits
