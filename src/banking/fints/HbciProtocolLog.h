#pragma once

#include <string>

// The protocol log "protokoll.txt": every FinTS exchange of a fetch, appended, so that a
// failed fetch can be examined or mailed. The file is created readable and writable by
// its owner only, and neither the PIN nor a TAN ever reaches it in clear: every occurrence of the PIN, as
// typed and in its escaped wire form, is replaced by as many "P" as it has bytes.
class CHbciProtocolLog
{
public:
    CHbciProtocolLog() = default;
    explicit CHbciProtocolLog(std::string path) : m_path(std::move(path)) {}

    void setPath(const std::string& path) { m_path = path; }
    const std::string& path() const { return m_path; }
    bool isEnabled() const { return !m_path.empty(); }

    // The block that opens every dialog initialisation.
    void WriteHeader(int apiVersion, const std::string& url);
    void WriteOutgoing(const std::string& message, const std::string& pin, const std::string& tan = {});
    void WriteIncoming(const std::string& payload, const std::string& pin);
    // A failure that no message shows: the connection that could not be made, the bank's
    // certificate that could not be verified. Bytes outside 32..127 are masked.
    void WriteNote(const std::string& text);

    // The printable form of a message: the PIN masked, bytes outside 32..127 as ".",
    // a line break after every "'".
    // A TAN is masked with "T" in the same way.
    static std::string Printable(const std::string& message, const std::string& pin, const std::string& tan = {});

private:
    void append(const std::string& text);

    std::string m_path;
};
