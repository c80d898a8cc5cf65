#pragma once

#include <string>
#include <vector>

// How a core operation shows the user a message. The core never draws anything: it
// hands the text (a Windows-1252 markup string) and a style to the installed sink and
// gets the pressed button back. The UI installs a sink that shows the message box;
// tests install a recording sink; the command-line tool prints to standard error and
// answers the default button.
//
// Styles and answers follow the usual message-box convention so that the numbers the
// texts and settings were written against keep their meaning.
namespace MessageStyle {
constexpr unsigned Ok = 0x0;
constexpr unsigned OkCancel = 0x1;
constexpr unsigned AbortRetryIgnore = 0x2;
constexpr unsigned YesNoCancel = 0x3;
constexpr unsigned YesNo = 0x4;
constexpr unsigned RetryCancel = 0x5;
constexpr unsigned ButtonMask = 0xF;

constexpr unsigned IconError = 0x10;
constexpr unsigned IconQuestion = 0x20;
constexpr unsigned IconWarning = 0x30;
constexpr unsigned IconInformation = 0x40;
constexpr unsigned IconMask = 0xF0;

constexpr unsigned DefaultButton1 = 0x000;
constexpr unsigned DefaultButton2 = 0x100;
constexpr unsigned DefaultButton3 = 0x200;
constexpr unsigned DefaultMask = 0xF00;
} // namespace MessageStyle

namespace MessageResult {
constexpr int Ok = 1;
constexpr int Cancel = 2;
constexpr int Abort = 3;
constexpr int Retry = 4;
constexpr int Ignore = 5;
constexpr int Yes = 6;
constexpr int No = 7;
} // namespace MessageResult

class MessageSink
{
public:
    virtual ~MessageSink() = default;
    // Shows text (Windows-1252 markup) in the given style; answers the button code.
    virtual int showMessage(const std::string& text, unsigned style) = 0;
    // Shows text with one button per string-table id, left to right, and answers the index
    // of the button pressed (Escape: the last one). A sink that cannot ask shows the text
    // and answers defaultIndex.
    virtual int showChoice(const std::string& text, unsigned style, const std::vector<int>& buttonTextIds,
                           int defaultIndex);
};

// The answer a box of this style gives when nobody is there to press a button: its
// default button (Cancel for OK/Cancel with DefaultButton2, and so on).
int defaultAnswer(unsigned style);

// Installs the process-wide sink (nullptr restores the standard-error sink). The sink is
// not owned.
void setMessageSink(MessageSink* sink);
MessageSink& messageSink();

// A message's text without its markup, "<br>" as line breaks, in UTF-8: what a terminal shows.
std::string plainMessageText(const std::string& text);

// The one way the core shows a message.
int ShowMessage(const std::string& text, unsigned style);
// Loads the string-table text with this id (translated) and shows it.
int ShowMessageId(int stringId, unsigned style);
// Asks the user to choose between buttons labelled by string-table texts; answers the index.
int ShowChoice(const std::string& text, unsigned style, const std::vector<int>& buttonTextIds, int defaultIndex);
