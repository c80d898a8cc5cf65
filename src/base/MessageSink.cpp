/*
 * Hands every message to the installed sink, or to a built-in sink that prints the text without
 * markup to standard error and answers the box's default button. The sink pointer is atomic, so it
 * can be swapped while other threads show messages.
 */
#include "base/MessageSink.h"

#include "base/Cp1252.h"
#include "base/StringTable.h"

#include <atomic>
#include <cstdio>

namespace {

// Prints the text without its markup tags to standard error and answers the default.
class StderrSink : public MessageSink
{
public:
    int showMessage(const std::string& text, unsigned style) override
    {
        std::fprintf(stderr, "%s\n", plainMessageText(text).c_str());
        // Nobody can press a button here, so the box's default button is the answer.
        return defaultAnswer(style);
    }
};

StderrSink g_stderrSink;
std::atomic<MessageSink*> g_sink{nullptr};

} // namespace

std::string plainMessageText(const std::string& text)
{
    std::string plain;
    plain.reserve(text.size());
    bool inTag = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Every '<' opens a tag that lasts to the next '>'; an unclosed '<' drops the rest of the
        // text, while a '>' outside a tag is kept. "A<b>x</b><br>B" gives "Ax", a line break, then
        // "B".
        if (c == '<') {
            if (text.compare(i, 4, "<br>") == 0)
                plain += '\n';
            inTag = true;
        } else if (c == '>' && inTag) {
            inTag = false;
        } else if (!inTag) {
            plain += c;
        }
    }
    // Converted last, so the tag search works on the single-byte text.
    return cp1252ToUtf8(plain);
}

int defaultAnswer(unsigned style)
{
    static constexpr int buttons[6][3] = {
        {MessageResult::Ok, MessageResult::Ok, MessageResult::Ok},
        {MessageResult::Ok, MessageResult::Cancel, MessageResult::Cancel},
        {MessageResult::Abort, MessageResult::Retry, MessageResult::Ignore},
        {MessageResult::Yes, MessageResult::No, MessageResult::Cancel},
        {MessageResult::Yes, MessageResult::No, MessageResult::No},
        {MessageResult::Retry, MessageResult::Cancel, MessageResult::Cancel},
    };
    // Button kinds above 5 are treated as OK only; bits 8 to 11 choose the default button, and
    // values above 2 pick the first. YesNo with DefaultButton2 (0x104) gives row 4, column 1: No.
    unsigned kind = style & MessageStyle::ButtonMask;
    if (kind > 5)
        kind = 0;
    unsigned index = (style & MessageStyle::DefaultMask) >> 8;
    if (index > 2)
        index = 0;
    return buttons[kind][index];
}

void setMessageSink(MessageSink* sink)
{
    g_sink.store(sink);
}

MessageSink& messageSink()
{
    MessageSink* sink = g_sink.load();
    // A null pointer means the standard-error sink; an installed sink must outlive every call made
    // while it is installed.
    return sink ? *sink : g_stderrSink;
}

int ShowMessage(const std::string& text, unsigned style)
{
    return messageSink().showMessage(text, style);
}

int MessageSink::showChoice(const std::string& text, unsigned style, const std::vector<int>&, int defaultIndex)
{
    // Keeps the icon bits but forces a plain OK box; the button ids are ignored.
    showMessage(text, (style & ~MessageStyle::ButtonMask & ~MessageStyle::DefaultMask) | MessageStyle::Ok);
    return defaultIndex;
}

int ShowChoice(const std::string& text, unsigned style, const std::vector<int>& buttonTextIds, int defaultIndex)
{
    return messageSink().showChoice(text, style, buttonTextIds, defaultIndex);
}

int ShowMessageId(int stringId, unsigned style)
{
    return ShowMessage(LoadText(stringId), style);
}
