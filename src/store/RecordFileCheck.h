#pragma once

#include <string>

// A quick look at a record file before a tool works on it: whether it exists and whether
// its shape can be a record file at all (whole 256-byte blocks, a header whose first
// byte is 1 and whose next three are 0). It does not read the records.
class RecordFileCheck
{
public:
    enum class State
    {
        Missing, // no file
        Empty,   // a file of 0 bytes: a new book
        Valid,
        Damaged, // problem() says what is wrong
    };

    explicit RecordFileCheck(const std::string& path);

    State state() const { return m_state; }
    const std::string& problem() const { return m_problem; }
    // Blocks in the file, the header included.
    unsigned long long blockCount() const { return m_blocks; }

private:
    State m_state = State::Missing;
    std::string m_problem;
    unsigned long long m_blocks = 0;
};
