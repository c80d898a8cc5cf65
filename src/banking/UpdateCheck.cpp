/*
 * Asks an update server over HTTPS which version is current and judges the answer against the
 * program's own version. check builds the URL from the configured or default server address and
 * the product number, fetchText loads the page with libcurl, parseReply reads key=value lines from
 * the page body, and judge turns the versions into an Outcome. Replies are capped in size and only
 * HTTPS addresses are accepted, both for the transfer and for the download page the reply names.
 */
#include "banking/UpdateCheck.h"

#include "base/Cp1252.h"
#include "base/StringTable.h"
#include "base/TextNumber.h"
#include "store/Stammdaten.h"

#include <curl/curl.h>
#include <mutex>

namespace {

constexpr size_t MaxReplyBytes = 256 * 1024;

size_t collect(char* data, size_t size, size_t count, void* userData)
{
    auto* body = static_cast<std::string*>(userData);
    const size_t bytes = size * count;
    // Returning fewer bytes than received makes libcurl end the transfer with a write error.
    if (body->size() + bytes > MaxReplyBytes)
        return 0; // a runaway reply ends the transfer
    body->append(data, bytes);
    return bytes;
}

std::string trim(const std::string& text)
{
    // Spaces, tabs and carriage returns are trimmed; a text made of only these becomes empty.
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

} // namespace

namespace UpdateCheck {

std::string serverAddress()
{
    std::string address = CStammdaten().GetLocalString("UpdateServer");
    if (address.empty())
        address = "https://update.zaldero.example/";
    if (address.back() != '/')
        address += '/';
    return address;
}

std::string defaultDownloadPage(const std::string& address)
{
    return address + "download/";
}

Reply parseReply(const std::string& page)
{
    std::string body = page;
    // Tags are found in a lowercase copy and cut from the original, relying on the copy having the
    // same length.
    const std::string lower = toLowerCp1252(page);
    const size_t bodyTag = lower.find("<body");
    if (bodyTag != std::string::npos) {
        const size_t open = lower.find('>', bodyTag);
        const size_t close = lower.find("</body>", bodyTag);
        const size_t from = open == std::string::npos ? page.size() : open + 1;
        // Without a closing tag, or with one before the end of the opening tag, the body runs to
        // the end of the page.
        body = page.substr(from, close == std::string::npos || close < from ? std::string::npos : close - from);
    }
    std::string clean;
    for (char c : body) {
        // Bytes 0 to 9 are dropped, tabs among them; line breaks, carriage returns and bytes from
        // 128 upward stay.
        if (static_cast<unsigned char>(c) > 9 || c == '\n')
            clean += c;
    }
    Reply reply;
    bool haveVersion = false;
    size_t start = 0;
    // The test allows one last empty line after a final line break; a later key overwrites an
    // earlier one.
    while (start <= clean.size()) {
        const size_t end = clean.find('\n', start);
        const std::string line = clean.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const size_t equals = line.find('=');
        if (equals != std::string::npos) {
            const std::string key = toLowerCp1252(trim(line.substr(0, equals)));
            const std::string value = trim(line.substr(equals + 1));
            if (key == "version" && !value.empty()) {
                reply.version = static_cast<int>(LeadingNumber(value, 1000000000LL));
                haveVersion = true;
            } else if (key == "size") {
                reply.size = LeadingNumber(value, 1LL << 40);
            } else if (key == "url" && value.rfind("https://", 0) == 0 &&
                       value.find_first_of(" \"'<>") == std::string::npos) {
                reply.downloadPage = value;
            }
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    // A reply without a version counts as no answer, whatever else it held.
    reply.ok = haveVersion;
    return reply;
}

Outcome judge(int own, const Reply& reply)
{
    if (!reply.ok)
        return Outcome::NoAnswer;
    if (own >= reply.version)
        return Outcome::Current;
    // A version in a higher hundred is a new product: own 1205 against 1300 gives NewProduct,
    // against 1210 NewVersion, against 1205 Current.
    if (reply.version >= own / 100 * 100 + 100)
        return Outcome::NewProduct;
    return Outcome::NewVersion;
}

int ownVersion()
{
    return static_cast<int>(LeadingNumber(LoadGermanText(100), 1000000LL));
}

int productNumber()
{
    return static_cast<int>(LeadingNumber(LoadGermanText(101), 1000000LL));
}

bool fetchText(const std::string& url, const Config& config, std::string& body, std::string& error)
{
    static std::once_flag once;
    // libcurl's global setup runs once per process, even when several threads check at the same
    // time.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL* curl = curl_easy_init();
    if (!curl) {
        error = "no HTTP client";
        return false;
    }
    char errorBuffer[CURL_ERROR_SIZE] = {};
    body.clear();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Only HTTPS, also after redirects: the answer decides what the user is offered.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "brelmor/1.0");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!config.caFile.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, config.caFile.c_str());
    // NOSIGNAL keeps libcurl from using signals for its timeouts, which is needed when the check
    // runs off the main thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, config.timeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, config.timeoutSeconds);
    // A fresh connection and the no-cache headers ask for a current answer, not one held by a
    // cache.
    curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
    struct curl_slist* headers = curl_slist_append(nullptr, "Cache-Control: no-cache");
    headers = curl_slist_append(headers, "Pragma: no-cache");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // The header list is freed only after the transfer, because libcurl uses it until then.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (code != CURLE_OK) {
        // libcurl's own error text is preferred; its short code text is used when the buffer
        // stayed empty.
        error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(code);
        return false;
    }
    if (status < 200 || status >= 300) {
        error = "the server answered " + std::to_string(status);
        return false;
    }
    return true;
}

Outcome check(const Config& config, Reply& reply, std::string& error)
{
    const std::string address = config.address.empty() ? serverAddress() : config.address;
    const std::string url = address + "checkupdate.php?q=" + std::to_string(productNumber());
    std::string page;
    // The reply is reset first, so a failed fetch leaves an empty reply with ok false.
    reply = Reply();
    if (!fetchText(url, config, page, error))
        return Outcome::NoAnswer;
    reply = parseReply(page);
    // Without a valid URL in the reply, the download page is the server's download folder.
    if (reply.downloadPage.empty())
        reply.downloadPage = defaultDownloadPage(address);
    return judge(ownVersion(), reply);
}

} // namespace UpdateCheck
