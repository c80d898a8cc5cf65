#include "base/MessageSink.h"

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
        std::string plain;
        plain.reserve(text.size());
        bool inTag = false;
        for (size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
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
        std::fprintf(stderr, "%s\n", plain.c_str());
        return defaultAnswer(style);
    }
};

StderrSink g_stderrSink;
std::atomic<MessageSink*> g_sink{nullptr};

} // namespace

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
    return sink ? *sink : g_stderrSink;
}

int ShowMessage(const std::string& text, unsigned style)
{
    return messageSink().showMessage(text, style);
}

int ShowMessageId(int stringId, unsigned style)
{
    return ShowMessage(LoadText(stringId), style);
}
