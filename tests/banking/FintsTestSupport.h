#pragma once

// Helpers shared by the FinTS tests: a message sink that records, reply builders and the
// mock bank (tests/banking/mockbank/mockbank.py) run as a child process over HTTPS.

#include "base/MessageSink.h"

#include <string>
#include <vector>

class RecordingSink : public MessageSink
{
public:
    RecordingSink() { setMessageSink(this); }
    ~RecordingSink() override { setMessageSink(nullptr); }
    int showMessage(const std::string& text, unsigned style) override
    {
        messages.push_back(text);
        return defaultAnswer(style);
    }
    std::vector<std::string> messages;
};

// A bank reply around the given payload segments: HNHBK, HNVSK, HNVSD, HNHBS.
std::string MakeReply(const std::string& payload, const std::string& dialogId = "DLG1", int number = 1);

// A temporary folder removed with the object.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

std::string ReadFile(const std::string& path);

// The mock bank: started on a free port of 127.0.0.1 with a certificate made for the test
// run; killed when the object goes.
class MockBank
{
public:
    explicit MockBank(const std::string& scenario);
    ~MockBank();
    bool isRunning() const { return m_port > 0; }
    std::string url(const std::string& path = "fints") const;
    static const std::string& caFile();
    // The private key of that certificate, for other mock servers of the tests.
    static const std::string& keyFile();
    // The requests the bank received: path and the decoded message.
    struct Request
    {
        std::string path;
        std::string message;
        std::string inner;             // the signed inner message (HNVSD value)
        std::vector<std::string> jobs; // segment codes of the inner message without HNSHK/HNSHA
    };
    std::vector<Request> requests() const;

private:
    TempDir m_dir;
    int m_pid = -1;
    int m_port = 0;
};
