/*
 * Keeps the list of command-line commands and the argument helpers they share. Each CliCommand
 * registers itself on construction into a list kept sorted by name, which all() hands out and
 * find() searches. CliArgs marks every argument that option or flag consumes, so rest and
 * unknownOptions can report what is left; callers therefore take all their options first and
 * inspect errors and leftovers afterwards. Plain text is made from markup here, and secrets are
 * read from standard input without echo.
 */
#include "cli/CliCommand.h"

#include "output/MarkupTokens.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <termios.h>
#include <unistd.h>

namespace {

// A function-local list, so that commands registering from static objects in other
// files never see it unconstructed.
std::vector<const CliCommand*>& registry()
{
    static std::vector<const CliCommand*> commands;
    return commands;
}

// Accepts names with or without the dashes: "category" and "--category" both become "--category".
std::string optionName(const std::string& name)
{
    return name.rfind("--", 0) == 0 ? name : "--" + name;
}

} // namespace

CliCommand::CliCommand(std::string name_, std::string usage_, std::string summary_, CliHandler handler_)
    : name(std::move(name_)), usage(std::move(usage_)), summary(std::move(summary_)), handler(std::move(handler_))
{
    auto& commands = registry();
    // Inserting at the lower bound keeps the list in name order, so all() needs no later sort.
    const auto at = std::lower_bound(commands.begin(), commands.end(), this,
                                     [](const CliCommand* a, const CliCommand* b) { return a->name < b->name; });
    commands.insert(at, this);
}

const std::vector<const CliCommand*>& CliCommand::all()
{
    return registry();
}

const CliCommand* CliCommand::find(const std::string& name)
{
    for (const CliCommand* command : registry()) {
        if (command->name == name)
            return command;
    }
    return nullptr;
}

bool CliArgs::option(const std::string& name, std::string& value)
{
    const std::string wanted = optionName(name);
    const std::string withValue = wanted + "=";
    for (size_t i = 0; i < m_args.size(); ++i) {
        if (m_taken[i])
            continue;
        // Both "--name=value" and "--name value" are accepted; the first untaken match wins, and
        // later repeats stay untaken, where unknownOptions reports them.
        if (m_args[i].rfind(withValue, 0) == 0) {
            m_taken[i] = true;
            value = m_args[i].substr(withValue.size());
            return true;
        }
        if (m_args[i] != wanted)
            continue;
        m_taken[i] = true;
        // The next argument becomes the value whatever it starts with; only an absent or already
        // taken one is an error, and m_error keeps just the first such message.
        if (i + 1 >= m_args.size() || m_taken[i + 1]) {
            if (m_error.empty())
                m_error = "option " + wanted + " needs a value";
            return false;
        }
        m_taken[i + 1] = true;
        value = m_args[i + 1];
        return true;
    }
    return false;
}

bool CliArgs::flag(const std::string& name)
{
    const std::string wanted = optionName(name);
    for (size_t i = 0; i < m_args.size(); ++i) {
        if (!m_taken[i] && m_args[i] == wanted) {
            m_taken[i] = true;
            return true;
        }
    }
    return false;
}

std::vector<std::string> CliArgs::rest() const
{
    std::vector<std::string> positional;
    for (size_t i = 0; i < m_args.size(); ++i) {
        // An untaken argument starting with "--" is an unknown option; anything else, including
        // "-x", is positional.
        if (!m_taken[i] && m_args[i].rfind("--", 0) != 0)
            positional.push_back(m_args[i]);
    }
    return positional;
}

std::vector<std::string> CliArgs::unknownOptions() const
{
    std::vector<std::string> unknown;
    for (size_t i = 0; i < m_args.size(); ++i) {
        if (!m_taken[i] && m_args[i].rfind("--", 0) == 0)
            unknown.push_back(m_args[i]);
    }
    return unknown;
}

std::string withoutMarkup(const std::string& text)
{
    std::string plain;
    plain.reserve(text.size());
    size_t lineStart = 0;
    // Line by line, so that a stray "<" never swallows the rest of the output.
    while (lineStart <= text.size()) {
        size_t lineEnd = text.find('\n', lineStart);
        const bool last = lineEnd == std::string::npos;
        if (last)
            lineEnd = text.size();
        for (const MarkupToken& token : tokenizeMarkup(std::string_view(text).substr(lineStart, lineEnd - lineStart))) {
            if (token.kind != MarkupTokenKind::Tag)
                plain += token.text;
            else if (token.text == "<br>" || token.text == "<BR>")
                plain += ' ';
        }
        if (last)
            break;
        plain += '\n';
        lineStart = lineEnd + 1;
    }
    return plain;
}

bool readPin(std::string& pin)
{
    return readSecret("PIN: ", pin);
}

bool readSecret(const char* prompt, std::string& pin)
{
    const bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    if (terminal && tcgetattr(STDIN_FILENO, &saved) == 0) {
        std::fprintf(stderr, "%s", prompt);
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    const bool ok = static_cast<bool>(std::getline(std::cin, pin));
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::fprintf(stderr, "\n");
    }
    while (!pin.empty() && (pin.back() == '\r' || pin.back() == '\n'))
        pin.pop_back();
    // Line endings are stripped first; the result is false only when reading failed and nothing
    // was read.
    return ok || !pin.empty();
}
