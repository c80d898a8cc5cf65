/*
 * Turns an errno value into a message, preferring the string table's text for common file errors
 * over the C library's, and fills message patterns by plain text replacement.
 */
#include "base/SystemErrorText.h"

#include "base/Cp1252.h"
#include "base/StringTable.h"

#include <cerrno>
#include <cstring>

namespace {

struct Reason
{
    int error;
    int textId;
};

// The reasons a user meets with the book's files; the rest are rare enough for the C
// library's English text.
constexpr Reason kReasons[] = {
    {EACCES, 91080},  {EPERM, 91080},  {EROFS, 91081},  {ENOENT, 91082},  {ENOSPC, 91083}, {EIO, 91084},
    {ENOTDIR, 91085}, {EISDIR, 91086}, {EDQUOT, 91087}, {EMFILE, 91088},  {EFBIG, 91089},  {ENAMETOOLONG, 91090},
    {EAGAIN, 91091},  {EEXIST, 91092}, {ELOOP, 91093},  {ETXTBSY, 91094},
};

} // namespace

std::string systemErrorText(int errorNumber)
{
    for (const Reason& reason : kReasons) {
        if (reason.error == errorNumber) {
            const std::string text = LoadText(reason.textId);
            // An id missing from the table gives an empty text and falls through to strerror.
            if (!text.empty())
                return text;
        }
    }
    return utf8ToCp1252(std::strerror(errorNumber));
}

std::string fillText(std::string text, std::initializer_list<std::string> parts)
{
    size_t from = 0;
    for (const std::string& part : parts) {
        const size_t at = text.find("%s", from);
        if (at == std::string::npos) {
            text += "<br>" + part;
            from = text.size();
            continue;
        }
        text.replace(at, 2, part);
        // The search resumes after the inserted part, so a "%s" inside a part is never replaced:
        // "Kann %s nicht lesen" with {"a%sb", "x"} gives "Kann a%sb nicht lesen<br>x".
        from = at + part.size();
    }
    return text;
}
