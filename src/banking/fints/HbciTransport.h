#pragma once

#include "banking/fints/FintsConfig.h"

#include <string>

// The HTTPS connection of one FinTS dialog (libcurl). Messages travel Base64-encoded in
// the body of a POST; the reply body is decoded the same way. One connection is opened at
// the dialog initialisation and reused until the dialog ends or a failure closes it.
// TLS is always used and the bank's certificate and host name are always verified;
// addresses given with "http://" are reached over HTTPS all the same. Every transfer is
// bounded in time and size, so a dead connection or a runaway reply cannot hang a fetch.
class CHbciTransport
{
public:
    enum Error
    {
        None = 0,
        NoConnection = 2,
        EncodingFailed = 3,
        ReplyNotDecodable = 4,
        RequestNotOpened = 5,
        SendFailed = 6,
        BodyNotWritten = 7,
        NoResponse = 8,
        OutOfMemory = 9,
        ReadFailed = 10,
        // The bank's certificate or host name could not be verified: the connection was
        // refused on purpose, not lost.
        CertificateFailed = 11,
    };

    explicit CHbciTransport(const FintsConfig& config = FintsConfig());
    ~CHbciTransport();
    CHbciTransport(const CHbciTransport&) = delete;
    CHbciTransport& operator=(const CHbciTransport&) = delete;

    // Closes what was open and opens a new client handle.
    bool Open();
    // Takes host and path from the address (every "https://" and "http://" removed).
    bool Connect(const std::string& address);
    // POSTs the message and answers the decoded reply; false on any failure (see error()).
    bool Send(const std::string& message, std::string& reply);
    void Close();

    bool isOpen() const { return m_curl != nullptr; }
    int error() const { return m_error; }
    const std::string& errorText() const { return m_errorText; }
    const std::string& host() const { return m_host; }
    const std::string& path() const { return m_path; }

private:
    FintsConfig m_config;
    void* m_curl = nullptr;
    std::string m_host;
    std::string m_path;
    bool m_tls = true;
    int m_error = None;
    std::string m_errorText;
};
