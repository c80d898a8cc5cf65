#pragma once

#include <string>

// Asks the update server whether a newer version of the program exists. Nothing is
// downloaded or started: when there is one, the program opens the download page in the
// user's browser, where the user gets the version for the system at hand.
//
// The request is one HTTPS GET of "<address>checkupdate.php?q=<product number>" with the
// server's certificate and host name verified, bounded in time and size. The reply is an
// HTML page whose body holds "key=value" lines: "version" (the newest version number),
// "size" (ignored here) and "url" (the download page; only an https address is taken).
namespace UpdateCheck {

struct Config
{
    std::string address; // with trailing "/"; the setting "UpdateServer" when empty
    std::string caFile;  // extra trusted certificates (tests); the system's otherwise
    long timeoutSeconds = 20;
};

struct Reply
{
    bool ok = false; // a reply with a version arrived
    int version = 0;
    long long size = 0;
    std::string downloadPage;
};

enum class Outcome
{
    NoAnswer,   // no connection, a server error or no version in the reply: string 29035
    Current,    // the own version is the newest: 29036
    NewProduct, // a later major version: 29037 (not offered here)
    NewVersion, // a newer version of this major version: offer the download page
};

// The update server from the settings ("UpdateServer" in the workplace section), with a
// trailing "/".
std::string serverAddress();
// Where the download page is when the reply names none.
std::string defaultDownloadPage(const std::string& address);

// The body of an HTML page read as key=value lines (see above).
Reply parseReply(const std::string& page);
// What a newest version means for the own one.
Outcome judge(int ownVersion, const Reply& reply);
// The program's version (string 100) and product number (string 101).
int ownVersion();
int productNumber();

// One GET; false with a reason (UTF-8) when it failed or the server answered an error.
bool fetchText(const std::string& url, const Config& config, std::string& body, std::string& error);

// Asks the server and judges the answer.
Outcome check(const Config& config, Reply& reply, std::string& error);

} // namespace UpdateCheck
