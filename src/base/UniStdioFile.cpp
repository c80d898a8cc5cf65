/*
 * Reads a text file whole into memory, recognises its encoding from a leading mark and converts it
 * to Windows-1252, so that ReadString hands out lines from that buffer. Writing instead converts
 * each piece of text and sends it straight to an open FILE. Open decides which of the two states
 * holds: reading fills m_buffer and sets m_reading, while writing or appending sets m_file. Close
 * releases both states, which is why every Open starts by closing. Errors land in m_error through
 * fail, which appends strerror(errno), so fail must be called right after the failing C call.
 * readAllLines is Open followed by a ReadString loop.
 */
#include "base/UniStdioFile.h"

#include "base/Cp1252.h"
#include "base/FileLimits.h"

#include <cerrno>
#include <cstring>

namespace {

// A text file larger than this is not one of ours; reading it whole would only exhaust memory.
// Every file read through this class is held whole, decoded, and split into lines.
constexpr long long MaxFileSize = static_cast<long long>(FileLimits::TextFile);

// The size test comes before memcmp, so a file shorter than the mark (one byte, say) is never read
// past its end.
bool startsWith(const std::string& data, const char* mark, size_t length)
{
    return data.size() >= length && std::memcmp(data.data(), mark, length) == 0;
}

// Pairs the bytes after the mark into UTF-16 units, and bigEndian only swaps which byte of a pair
// is the high one. For example, the little-endian bytes 41 00 give lo 0x41 and hi 0x00, which is
// the unit 0x0041. Callers pass offset 2 only after startsWith has found two bytes, so the
// subtraction cannot wrap.
std::string decodeWide(const std::string& raw, size_t offset, bool bigEndian)
{
    std::u16string units;
    units.reserve((raw.size() - offset) / 2);
    // The i + 1 < size test stops before a lone last byte, which is then answered by the '?'
    // below.
    for (size_t i = offset; i + 1 < raw.size(); i += 2) {
        const auto lo = static_cast<unsigned char>(raw[i + (bigEndian ? 1 : 0)]);
        const auto hi = static_cast<unsigned char>(raw[i + (bigEndian ? 0 : 1)]);
        units += static_cast<char16_t>(hi << 8 | lo);
    }
    if ((raw.size() - offset) % 2 != 0)
        units += u'?'; // a lone last byte cannot be a character
    return utf16ToCp1252(units);
}

// A '\n' gets a '\r' only when none precedes it, so "a\nb\r\n" becomes "a\r\nb\r\n" and an
// existing "\r\n" is not doubled.
std::string withWindowsLineEnds(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + 16);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += text[i];
    }
    return out;
}

} // namespace

CUniStdioFile::~CUniStdioFile()
{
    Close();
}

// Always answers false, so callers can write return fail(...); errno is read at the moment of the
// call.
bool CUniStdioFile::fail(const std::string& what)
{
    m_error = what + " \"" + m_path + "\": " + std::strerror(errno);
    return false;
}

bool CUniStdioFile::Open(const std::string& path, Mode mode, Encoding encoding)
{
    // Closing first lets a live object be reopened: its previous file is flushed and its buffer
    // freed.
    Close();
    m_path = path;
    m_error.clear();

    if (mode == Mode::Read) {
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f)
            return fail("Cannot open");
        std::string raw;
        char chunk[65536];
        size_t n;
        bool tooLarge = false;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
            raw.append(chunk, n);
            // The size is tested after each chunk, so reading stops at most one chunk past the
            // limit instead of loading a huge file whole.
            if (static_cast<long long>(raw.size()) > MaxFileSize) {
                tooLarge = true;
                break;
            }
        }
        // ferror is read before fclose, because the stream cannot be asked once it is closed; a
        // read error is reported ahead of the size error.
        const bool readError = std::ferror(f) != 0;
        std::fclose(f);
        if (readError)
            return fail("Cannot read");
        if (tooLarge) {
            m_error = FileLimits::TooLargeText(path, FileLimits::TextFile);
            return false;
        }
        if (startsWith(raw, "\xEF\xBB\xBF", 3)) {
            m_encoding = Encoding::Utf8;
            // The three mark bytes are cut off before conversion, so the mark never reaches the
            // first line.
            m_buffer = utf8ToCp1252(std::string_view(raw).substr(3));
        } else if (startsWith(raw, "\xFF\xFE", 2)) {
            m_encoding = Encoding::Wide;
            m_buffer = decodeWide(raw, 2, false);
        } else if (startsWith(raw, "\xFE\xFF", 2)) {
            m_encoding = Encoding::Wide;
            m_buffer = decodeWide(raw, 2, true);
        } else {
            m_encoding = Encoding::Ansi;
            // Without a mark the bytes are kept exactly as read, moved rather than copied.
            m_buffer = std::move(raw);
        }
        m_pos = 0;
        m_reading = true;
        return true;
    }

    bool writeMark = false;
    if (mode == Mode::Append) {
        // A marked file keeps its encoding; an unmarked one cannot take wide characters.
        FILE* probe = std::fopen(path.c_str(), "rb");
        if (probe) {
            unsigned char head[3] = {0, 0, 0};
            const size_t got = std::fread(head, 1, 3, probe);
            std::fclose(probe);
            if (got >= 2 && head[0] == 0xFF && head[1] == 0xFE)
                encoding = Encoding::Wide;
            else if (got == 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF)
                encoding = Encoding::Utf8;
            else if (got > 0 && encoding == Encoding::Wide)
                encoding = Encoding::Ansi; // unmarked text: wide characters would garble it
            // A mark is written only into an empty existing file; a file that already has content
            // and a mark keeps it as it is.
            writeMark = got == 0 && encoding == Encoding::Wide;
        } else {
            writeMark = encoding == Encoding::Wide;
        }
    } else {
        writeMark = encoding == Encoding::Wide;
    }

    // Binary modes stop the C library from translating line ends, because withWindowsLineEnds
    // already produces "\r\n".
    m_file = std::fopen(path.c_str(), mode == Mode::Append ? "ab" : "wb");
    if (!m_file)
        return fail("Cannot create");
    m_encoding = encoding;
    // If the mark cannot be written, the half-made file is closed at once and Open fails with the
    // write error.
    if (writeMark && std::fwrite("\xFF\xFE", 1, 2, m_file) != 2) {
        fail("Cannot write");
        Close();
        return false;
    }
    return true;
}

bool CUniStdioFile::Close()
{
    bool ok = true;
    if (m_file) {
        // fclose flushes the remaining buffered text, so a full disk shows up here rather than in
        // WriteString.
        if (std::fclose(m_file) != 0)
            ok = fail("Cannot write");
        m_file = nullptr;
    }
    m_reading = false;
    m_buffer.clear();
    // shrink_to_fit gives back the memory of a large file that has just been read.
    m_buffer.shrink_to_fit();
    m_pos = 0;
    return ok;
}

// Example with the buffer "ab\r\ncd": the first call finds '\n' at 3, drops the '\r' and answers
// "ab" with m_pos 4. The second call finds no '\n' and answers "cd" with m_pos 6. The third call
// answers false. A '\r' is stripped only before '\n', and a file ending in "\n" yields no trailing
// empty line.
bool CUniStdioFile::ReadString(std::string& line)
{
    if (!m_reading || m_pos >= m_buffer.size())
        return false;
    size_t end = m_buffer.find('\n', m_pos);
    const bool complete = end != std::string::npos;
    if (!complete)
        end = m_buffer.size();
    size_t length = end - m_pos;
    if (complete && length > 0 && m_buffer[end - 1] == '\r')
        --length;
    // A longer line is handed out in pieces of MaxLineLength, and each following call continues
    // where the last one stopped.
    if (length > MaxLineLength) {
        line.assign(m_buffer, m_pos, MaxLineLength);
        m_pos += MaxLineLength;
        return true;
    }
    line.assign(m_buffer, m_pos, length);
    m_pos = complete ? end + 1 : end;
    return true;
}

bool CUniStdioFile::writeBytes(const std::string& bytes)
{
    // A file opened for reading also lands here, because only writing sets m_file.
    if (!m_file) {
        m_error = "Not open for writing \"" + m_path + "\"";
        return false;
    }
    // Empty text writes nothing and still succeeds.
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), m_file) != bytes.size())
        return fail("Cannot write");
    return true;
}

bool CUniStdioFile::WriteString(const std::string& text)
{
    // Line ends are converted on the Windows-1252 text first, so in wide files "\r\n" becomes two
    // UTF-16 units.
    const std::string crlf = withWindowsLineEnds(text);
    switch (m_encoding) {
    case Encoding::Ansi:
        return writeBytes(crlf);
    case Encoding::Utf8:
        return writeBytes(cp1252ToUtf8(crlf));
    case Encoding::Wide: {
        const std::u16string units = cp1252ToUtf16(crlf);
        std::string bytes;
        bytes.reserve(units.size() * 2);
        for (const char16_t u : units) {
            // Low byte first, which matches the FF FE mark written by Open.
            bytes += static_cast<char>(u & 0xFF);
            bytes += static_cast<char>(u >> 8);
        }
        return writeBytes(bytes);
    }
    }
    return false;
}

bool CUniStdioFile::writeLine(const std::string& text)
{
    return WriteString(text + "\n");
}

// The local file is closed by its destructor on every return. lines is cleared only after Open
// succeeds, so on failure the caller's vector is left untouched; an empty file gives an empty
// vector and true.
bool CUniStdioFile::readAllLines(const std::string& path, std::vector<std::string>& lines, std::string* error,
                                 Encoding* encoding)
{
    CUniStdioFile file;
    if (!file.Open(path, Mode::Read)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (encoding)
        *encoding = file.encoding();
    lines.clear();
    std::string line;
    while (file.ReadString(line))
        lines.push_back(line);
    return true;
}
