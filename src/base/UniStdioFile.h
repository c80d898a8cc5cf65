#pragma once

#include <cstdio>
#include <string>
#include <vector>

// The text file of the language files, the CSV export, the imports and the protocol log.
//
// Reading recognises the encoding from the file's first bytes:
// - EF BB BF (UTF-8 mark): lines are converted from UTF-8;
// - FF FE: the program's own wide files, UTF-16 little-endian (the mark U+FEFF as the Windows
//   program wrote it, least significant byte first);
// - FE FF: UTF-16 big-endian, which other programs write with the same mark;
// - anything else: ANSI (Windows-1252), taken as it stands.
// Lines are always returned as Windows-1252 bytes without their line end ("\r\n" or "\n"; a
// lone "\r" is kept). A line longer than MaxLineLength bytes is returned in pieces of that
// length, so no byte is lost.
//
// Writing takes Windows-1252 text and chooses ANSI, UTF-8 without a mark, or wide (UTF-16
// little-endian with the FF FE mark). "\n" is written as "\r\n" so that the files stay what the
// Windows program and spreadsheet programs expect.
//
// Errors never throw: operations answer false and errorString() tells why (with the path).
class CUniStdioFile
{
public:
    enum class Encoding
    {
        Ansi,
        Utf8,
        Wide,
    };

    enum class Mode
    {
        Read,
        Write,  // creates or replaces
        Append, // creates when missing; a new wide file gets its mark
    };

    static constexpr size_t MaxLineLength = 30000;

    CUniStdioFile() = default;
    ~CUniStdioFile();
    CUniStdioFile(const CUniStdioFile&) = delete;
    CUniStdioFile& operator=(const CUniStdioFile&) = delete;

    // For reading the encoding argument is ignored (the file's mark decides). Appending to a
    // file with a mark keeps that file's encoding, so a log keeps one encoding; an unmarked
    // non-empty file takes ANSI or UTF-8 as asked, but never wide characters.
    bool Open(const std::string& path, Mode mode, Encoding encoding = Encoding::Ansi);
    // Answers false when buffered text could not be written (a full disk shows here); check it
    // after writing.
    bool Close();
    bool isOpen() const { return m_file != nullptr || m_reading; }

    // The next line; false at the end of the file (or when not open for reading).
    bool ReadString(std::string& line);
    // Writes text as it stands (no line end added); "\n" becomes "\r\n".
    bool WriteString(const std::string& text);
    // Writes text followed by a line end.
    bool writeLine(const std::string& text);

    Encoding encoding() const { return m_encoding; }
    const std::string& path() const { return m_path; }
    const std::string& errorString() const { return m_error; }

    // Reads a whole file into lines. Answers false when it cannot be opened or read.
    static bool readAllLines(const std::string& path, std::vector<std::string>& lines, std::string* error = nullptr,
                             Encoding* encoding = nullptr);

private:
    bool fail(const std::string& what);
    bool writeBytes(const std::string& bytes);

    FILE* m_file = nullptr;
    bool m_reading = false;
    std::string m_buffer; // the whole file, decoded to Windows-1252, while reading
    size_t m_pos = 0;
    Encoding m_encoding = Encoding::Ansi;
    std::string m_path;
    std::string m_error;
};
