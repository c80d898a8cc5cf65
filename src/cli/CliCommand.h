#pragma once

#include <functional>
#include <string>
#include <vector>

// zaldero-cli's commands register themselves with a static CliCommand object in their
// own source file, so that areas of the program add commands without touching main.
struct CliContext
{
    std::string baseFolder;        // --base DIR, or the working directory
    std::vector<std::string> args; // the arguments after the command name
};

using CliHandler = std::function<int(CliContext&)>;

class CliCommand
{
public:
    // usage: one line, e.g. "records [--type N]"; summary: what the command does.
    CliCommand(std::string name, std::string usage, std::string summary, CliHandler handler);

    static const std::vector<const CliCommand*>& all();
    static const CliCommand* find(const std::string& name);

    std::string name;
    std::string usage;
    std::string summary;
    CliHandler handler;
};

// Argument helpers shared by the commands. Options are "--name value".
class CliArgs
{
public:
    explicit CliArgs(const std::vector<std::string>& args) : m_args(args) {}
    // Answers whether the option was given; fills value. A missing value is an error.
    bool option(const std::string& name, std::string& value);
    bool flag(const std::string& name);
    // Positional arguments left after options were taken.
    std::vector<std::string> rest() const;
    // Any argument that starts with "--" and was not taken by option()/flag().
    std::vector<std::string> unknownOptions() const;
    bool hasError() const { return !m_error.empty(); }
    const std::string& error() const { return m_error; }

private:
    std::vector<std::string> m_args;
    std::vector<bool> m_taken = std::vector<bool>(m_args.size(), false);
    std::string m_error;
};

// The text without its markup tags (a line break tag becomes a blank), as people read
// it: what "--plain" prints. Works on Windows-1252 and UTF-8 alike.
std::string withoutMarkup(const std::string& text);

// Reads a PIN from standard input; on a terminal it asks on stderr and does not echo.
// False when nothing could be read.
bool readPin(std::string& pin);
// A line of standard input typed without echo on a terminal (after the prompt there).
bool readSecret(const char* prompt, std::string& secret);
