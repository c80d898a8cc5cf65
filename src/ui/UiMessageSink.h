#pragma once

#include "base/MessageSink.h"

// The user interface's message sink: every ShowMessage of the core opens the message
// box (CUniBoxDlg) over the active window. The application installs it at start; a call
// from a worker thread is carried over to the interface thread, which shows the box
// while the worker waits for the answer.
class UiMessageSink : public MessageSink
{
public:
    int showMessage(const std::string& text, unsigned style) override;
    int showChoice(const std::string& text, unsigned style, const std::vector<int>& buttonTextIds,
                   int defaultIndex) override;

    // Installs the process-wide sink (one instance for the run).
    static void install();
};
