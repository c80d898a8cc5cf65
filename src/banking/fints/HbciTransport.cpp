/*
 * Sends FinTS messages over HTTPS with libcurl. Open creates the easy handle and Connect splits
 * the address into host and path. Each Send resets the handle, sets every option again, POSTs the
 * Base64 body and decodes the reply. The callbacks reach the config and a per-call ReplyBuffer
 * through libcurl's user pointers. A failure leaves a code in m_error and libcurl's text in
 * m_errorText; the handle stays open until Close or the destructor frees it.
 */
#include "banking/fints/HbciTransport.h"

#include "banking/fints/Base64.h"
#include "banking/fints/HbciVariables.h"

#include <curl/curl.h>
#include <mutex>

namespace {

// Collects the reply body of one Send. tooLarge tells an abort for size apart from other write
// failures.
struct ReplyBuffer
{
    std::string data;
    size_t limit = 0;
    bool tooLarge = false;
};

// This is the progress callback, and a nonzero return makes libcurl abort the transfer. Send then
// reports that through its default case as ReadFailed.
int checkCancel(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* config = static_cast<const FintsConfig*>(user);
    return config->cancelled() ? 1 : 0;
}

// Returning fewer bytes than were handed in makes libcurl stop with CURLE_WRITE_ERROR. Setting the
// flag first lets Send report that case as OutOfMemory.
size_t collect(char* ptr, size_t size, size_t count, void* user)
{
    auto* reply = static_cast<ReplyBuffer*>(user);
    const size_t n = size * count;
    if (reply->data.size() + n > reply->limit) {
        reply->tooLarge = true;
        return 0;
    }
    reply->data.append(ptr, n);
    return n;
}

// Removes every occurrence, ignoring case: addresses are typed by users.
void removeAll(std::string& text, const std::string& what)
{
    std::string lower = toLowerAscii(text);
    size_t pos;
    while ((pos = lower.find(what)) != std::string::npos) {
        text.erase(pos, what.size());
        lower.erase(pos, what.size());
    }
}

void globalInit()
{
    // curl_global_init runs once per process, even when several transports open at the same time.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

CHbciTransport::CHbciTransport(const FintsConfig& config) : m_config(config) {}

CHbciTransport::~CHbciTransport()
{
    Close();
}

bool CHbciTransport::Open()
{
    // Any earlier handle is freed first, so calling Open again does not leave a handle behind.
    Close();
    globalInit();
    m_curl = curl_easy_init();
    m_tls = true;
    m_error = m_curl ? None : RequestNotOpened;
    return m_curl != nullptr;
}

bool CHbciTransport::Connect(const std::string& address)
{
    // Surrounding blanks are trimmed, and an all-blank address leaves rest empty, which fails
    // below. "h/a/b" gives host "h" and path "a/b"; with no slash the path is empty.
    const size_t first = address.find_first_not_of(" \t\r\n");
    const size_t last = address.find_last_not_of(" \t\r\n");
    std::string rest = first == std::string::npos ? std::string() : address.substr(first, last - first + 1);
    removeAll(rest, "https://");
    removeAll(rest, "http://");
    const size_t slash = rest.find('/');
    m_host = rest.substr(0, slash);
    m_path = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
    // A host with blanks inside is refused. Nothing goes over the network here, so whether the
    // host can be reached shows only in Send.
    if (!m_curl || m_host.empty() || m_host.find_first_of(" \t\r\n") != std::string::npos) {
        m_error = NoConnection;
        return false;
    }
    return true;
}

bool CHbciTransport::Send(const std::string& message, std::string& reply)
{
    reply.clear();
    m_errorText.clear();
    if (!m_curl || m_host.empty()) {
        m_error = NoConnection;
        return false;
    }
    CURL* curl = static_cast<CURL*>(m_curl);
    // An empty encoding of a message that is not empty counts as an encoding failure.
    const std::string body = Base64::encode(message);
    if (body.empty() && !message.empty()) {
        m_error = EncodingFailed;
        return false;
    }
    // The scheme is always https, whatever the address said.
    const std::string url = "https://" + m_host + "/" + m_path;
    ReplyBuffer buffer;
    buffer.limit = m_config.maxReplyBytes;
    char errorBuffer[CURL_ERROR_SIZE] = {0};

    // The reset clears the options of the last Send, including its pointers to buffers that no
    // longer exist.
    curl_easy_reset(curl);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Only https is allowed as the transfer protocol.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "FinHttp/100");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_config.caFile.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, m_config.caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, m_config.connectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, m_config.transferTimeoutSeconds);
    // Together with LOW_SPEED_TIME, this aborts a transfer that moves less than 1 byte per second
    // for stallSeconds.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, m_config.stallSeconds);
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // libcurl does not copy POSTFIELDS, so body must outlive curl_easy_perform; as a local of this
    // call it does.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(m_config.maxReplyBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    // Progress has to be switched on, or the cancel callback is never called.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, checkCancel);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &m_config);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &buffer);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    // No "Expect: 100-continue" round trip, and no form content type: the body is plain
    // Base64 text.
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Expect:");
    headers = curl_slist_append(headers, "Content-Type:");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

    const CURLcode rc = curl_easy_perform(curl);
    // The header list is detached before it is freed, so the handle keeps no pointer into freed
    // memory.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(headers);
    if (rc != CURLE_OK) {
        // This takes libcurl's detailed text when it wrote one, otherwise the generic text for the
        // code.
        m_errorText = errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc);
        switch (rc) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_URL_MALFORMAT:
            m_error = NoConnection;
            break;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
            m_error = CertificateFailed;
            break;
        case CURLE_WRITE_ERROR:
            // A write error comes either from collect refusing an oversized reply or from some
            // other failure to take the data.
            m_error = buffer.tooLarge ? OutOfMemory : ReadFailed;
            break;
        case CURLE_FILESIZE_EXCEEDED:
            m_error = OutOfMemory;
            break;
        case CURLE_SEND_ERROR:
            m_error = SendFailed;
            break;
        case CURLE_GOT_NOTHING:
            m_error = NoResponse;
            break;
        default:
            m_error = ReadFailed;
            break;
        }
        return false;
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // Any status outside 2xx counts as no response, and the body is not decoded.
    if (status < 200 || status >= 300) {
        m_error = NoResponse;
        m_errorText = "HTTP " + std::to_string(status);
        return false;
    }
    reply = Base64::decode(buffer.data);
    // A reply that decodes to nothing is reported as undecodable.
    if (reply.empty()) {
        m_error = ReplyNotDecodable;
        return false;
    }
    m_error = None;
    return true;
}

// Nulling the handle after cleanup lets Close run more than once, including from the destructor.
void CHbciTransport::Close()
{
    if (m_curl)
        curl_easy_cleanup(static_cast<CURL*>(m_curl));
    m_curl = nullptr;
}
