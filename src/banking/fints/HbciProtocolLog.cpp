/*
 * Writes the FinTS protocol log as titled blocks, one per header, message, reply or note. Each
 * block goes through append, which opens the file, writes the block at the end and closes it
 * again, so no file stays open between calls. Messages and replies pass through Printable first:
 * it masks the PIN and TAN in both their typed and escaped forms, turns unprintable bytes into "."
 * and puts each segment on its own line. While the path is empty, every writer does nothing.
 */
#include "banking/fints/HbciProtocolLog.h"

#include "base/Date.h"
#include "base/DateFormat.h"
#include "base/StringTable.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Puts the release character "?" before each of the five delimiter bytes, the same escape that
// ParseSegment undoes; "a+b" becomes "a?+b". This lets a PIN that contains a delimiter be found as
// it stands in the message.
std::string escapedForWire(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        if (c == '?' || c == '+' || c == ':' || c == '\'' || c == '@')
            out += '?';
        out += c;
    }
    return out;
}

// Replaces every non-overlapping occurrence, left to right, with as many mask bytes, so the text
// keeps its length. Without the empty check, find would match an empty secret at every position
// and the loop would never end.
void maskAll(std::string& text, const std::string& secret, char maskChar = 'P')
{
    if (secret.empty())
        return;
    const std::string mask(secret.size(), maskChar);
    size_t pos = 0;
    while ((pos = text.find(secret, pos)) != std::string::npos) {
        text.replace(pos, secret.size(), mask);
        // Going on after the mask means a secret such as "PP", masked with "PP", is not found
        // again at the same spot.
        pos += mask.size();
    }
}

// A translated text is only used as a format when it takes exactly two numbers.
bool isTwoNumberFormat(const std::string& format)
{
    int numbers = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        // Only "%02d" and the literal "%%" are accepted, so the text can never ask snprintf for
        // anything but the two ints WriteHeader passes. "%02d:%02d Uhr" counts 2 and passes;
        // "%02d.%s" fails at "%s".
        if (format.compare(i, 4, "%02d") == 0) {
            ++numbers;
            i += 3;
        } else if (format.compare(i, 2, "%%") == 0) {
            ++i;
        } else {
            return false;
        }
    }
    return numbers == 2;
}

} // namespace

// Masking runs on the raw bytes before the printable pass, so a PIN that holds a byte outside
// 32..127 is still found. An empty TAN makes both TAN calls return at once.
std::string CHbciProtocolLog::Printable(const std::string& message, const std::string& pin, const std::string& tan)
{
    std::string masked = message;
    // The wire form first: it is the longer one whenever the two differ.
    maskAll(masked, escapedForWire(pin));
    maskAll(masked, pin);
    maskAll(masked, escapedForWire(tan), 'T');
    maskAll(masked, tan, 'T');
    std::string out;
    // The reserve allows for about one added line break per 40 bytes; it only sizes the buffer.
    out.reserve(masked.size() + masked.size() / 40);
    for (const char ch : masked) {
        const auto c = static_cast<unsigned char>(ch);
        // After each "'" a newline follows, which puts every segment on its own line.
        out += (c < 32 || c > 127) ? '.' : ch;
        if (ch == '\'')
            out += '\n';
    }
    return out;
}

void CHbciProtocolLog::append(const std::string& text)
{
    if (m_path.empty())
        return;
    // The mode 0600 applies only when the file is created, hence the fchmod below. If the open
    // fails, the block is dropped without a word.
    const int fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // A log left by an older version or copied in may be wider open; it holds bank data.
    ::fchmod(fd, 0600);
    size_t done = 0;
    // write may take fewer bytes than asked, so the loop carries on from where it stopped. On an
    // error or a zero return it gives up and the block stays partly written.
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
}

void CHbciProtocolLog::WriteHeader(int apiVersion, const std::string& url)
{
    if (!isEnabled())
        return;
    const std::string line(70, '-');
    const Date today = Date::today();
    const Time now = Clock::now();
    // The time format comes from the string table and is checked before it reaches snprintf; text
    // that fails the check falls back to the built-in format. A negative hour prints as 0.
    std::string timeFormat = LoadText(29020);
    if (!isTwoNumberFormat(timeFormat))
        timeFormat = "%02d:%02d Uhr";
    char timeText[64];
    std::snprintf(timeText, sizeof timeText, timeFormat.c_str(), now.hour < 0 ? 0 : now.hour, now.minute);
    const std::string dateText = FormatDate(today);
    // Three blank lines and a 70-dash rule set each dialog apart from the one before it in the
    // file.
    std::string text = "\n\n\n" + line + "\n";
    text += "brelmor hbciapi - " + std::to_string(apiVersion) + "\n";
    text += dateText + " - " + timeText + "\n";
    text += "URL: " + url + "\n";
    text += line + "\n\n";
    append(text);
}

void CHbciProtocolLog::WriteOutgoing(const std::string& message, const std::string& pin, const std::string& tan)
{
    if (isEnabled())
        append("\n\nNACHRICHT AN BANK\n--------------------\n\n" + Printable(message, pin, tan));
}

void CHbciProtocolLog::WriteIncoming(const std::string& payload, const std::string& pin)
{
    if (isEnabled())
        append("\n\nANTWORT VON BANK\n--------------------\n\n" + Printable(payload, pin));
}

// Neither the PIN nor a TAN is masked here, and no line breaks are added; only the bytes are
// replaced.
void CHbciProtocolLog::WriteNote(const std::string& text)
{
    if (!isEnabled())
        return;
    std::string printable;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        printable += (c < 32 || c > 127) ? '.' : ch;
    }
    append("\n\nFEHLER\n--------------------\n\n" + printable + "\n");
}
