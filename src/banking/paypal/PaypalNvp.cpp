/*
 * Talks to PayPal's name-value-pair API over HTTPS and keeps the API credentials in the secret
 * store. Fetch first asks for the balances. It then requests TransactionSearch pages, narrowing
 * the end each time, until a page brings nothing new. Finally it matches the collected entries
 * against the account's stored PayPal items and adds the rest as new items. request builds and
 * logs each POST, and evaluate turns the reply's &-separated pairs into a Reply with numbered
 * entries. The API user is stored under the account's e-mail, and password and signature under the
 * API user, so the user must be known first.
 */
#include "banking/paypal/PaypalNvp.h"

#include "banking/BankingItem.h"
#include "banking/BankingText.h"
#include "banking/FetchedDuplicates.h"
#include "banking/PinStore.h"
#include "banking/csvimport/CsvText.h"
#include "base/Cp1252.h"
#include "base/StringTable.h"
#include "base/UniStdioFile.h"
#include "store/VarBase.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <curl/curl.h>
#include <map>
#include <mutex>

namespace PaypalNvp {

namespace {

// Keys under which the secret store keeps the two secrets, beside the bank PINs.
constexpr const char* UserKey = "paypal-api-user";
// Password and signature are keyed by the API user, and the user is keyed by the account's e-mail.
constexpr const char* PasswordKey = "paypal-api-password";
constexpr const char* SignatureKey = "paypal-api-signature";

const char* const Dashes = "----------------------------";

// Decides which bytes encode writes as %XX: controls, space, everything from '|' upward including
// bytes above 127, and the listed punctuation. Letters, digits, '-', '.', '_' and '*' pass as they
// are.
bool needsEscape(unsigned char c)
{
    if (c <= 32 || c >= 124)
        return true;
    return std::string_view("%=\"<>\\^[]`+$,@:;/!#?&'").find(static_cast<char>(c)) != std::string_view::npos;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Compares only the prefix, ignoring case. It returns the prefix length so that the caller can cut
// the numeric index off the name.
bool startsWithIgnoreCase(const std::string& text, const char* prefix, size_t& length)
{
    length = std::char_traits<char>::length(prefix);
    return text.size() >= length && equalsIgnoreCaseCp1252(std::string_view(text).substr(0, length), prefix);
}

bool readTimestamp(std::string text, Date& date, Time& time)
{
    // Upper-casing lets 't' and 'z' count too. From a text like yyyy-mm-ddThh:mm:ssZ, year, month
    // and day come from before the T and hour and minute from after it, and the seconds are
    // dropped.
    text = toUpperCp1252(text);
    text.erase(std::remove(text.begin(), text.end(), 'Z'), text.end());
    const size_t t = text.find('T');
    int y = 0, m = 0, d = 0, hh = 0, mm = 0;
    if (std::sscanf(text.substr(0, t).c_str(), "%d-%d-%d", &y, &m, &d) != 3)
        return false;
    // A day that does not exist, such as 31 in a 30-day month, refuses the whole timestamp and
    // leaves date and time untouched.
    if (y < 1900 || y > 2100 || m < 1 || m > 12 || d < 1 || d > Date::daysInMonth(m, y))
        return false;
    date = Date(d, m, y);
    // A date without a readable time still counts, at 00:00.
    time = Time{0, 0};
    if (t != std::string::npos && std::sscanf(text.substr(t + 1).c_str(), "%d:%d", &hh, &mm) == 2 && hh >= 0 &&
        hh < 24 && mm >= 0 && mm < 60)
        time = Time{hh, mm};
    return true;
}

std::string timestampText(const Date& date, const Time& time)
{
    char text[32];
    // Seconds are always written as 00 and the text ends in Z. A time that is not set becomes
    // 00:00.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:00Z", date.year, date.month, date.effectiveDay(),
                  time.isSet() ? time.hour : 0, time.isSet() ? time.minute : 0);
    return text;
}

int compareStamp(const Transaction& a, const Transaction& b)
{
    if (const int c = compareDates(a.date, b.date))
        return c;
    // Orders by date and then by minute of the day. Seconds are never kept, so entries within the
    // same minute compare equal.
    return (a.time.hour * 60 + a.time.minute) - (b.time.hour * 60 + b.time.minute);
}

class Log
{
public:
    // With an empty path the file stays closed, and line() then drops every text.
    explicit Log(const std::string& path)
    {
        if (!path.empty())
            m_file.Open(path, CUniStdioFile::Mode::Append, CUniStdioFile::Encoding::Ansi);
    }
    ~Log() { m_file.Close(); }
    void line(const std::string& text)
    {
        if (m_file.isOpen())
            m_file.writeLine(text);
    }

private:
    CUniStdioFile m_file;
};

// libcurl write callback: appends each chunk to the string given as write data. Returning the full
// size keeps the transfer going.
size_t collect(char* data, size_t size, size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// libcurl progress callback: a non-zero return aborts the transfer, so setting the flag stops a
// request while it runs. Without a flag the request never cancels.
int checkCancel(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* cancel = static_cast<const std::atomic<bool>*>(user);
    return cancel && cancel->load() ? 1 : 0;
}

// One request: the credentials and the method's parameters in the body of an HTTPS POST.
Reply request(const Config& config, const Credentials& credentials, const std::string& url, const std::string& email,
              const std::string& parameters, bool balance, Log& log)
{
    log.line("");
    log.line("Paypal sendto");
    log.line(Dashes);
    log.line(url);
    // The logged request leaves out USER, PWD and SIGNATURE, so the log file never holds the
    // secrets.
    log.line(std::string("...&VERSION=") + Version + "&SUBJECT=" + email + "&" + parameters);
    log.line("");

    static std::once_flag once;
    // call_once runs the global libcurl setup a single time, even when requests start on several
    // threads.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    const std::string body = "USER=" + encode(credentials.user) + "&PWD=" + encode(credentials.password) +
                             "&SIGNATURE=" + encode(credentials.signature) + "&VERSION=" + Version + "&" + parameters;
    std::string reply;
    long status = 0;
    CURLcode rc = CURLE_FAILED_INIT;
    if (CURL* curl = curl_easy_init()) {
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        // Only HTTPS is allowed, with the peer's certificate and host name checked. A configured
        // CA file replaces the default bundle.
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
        curl_easy_setopt(curl, CURLOPT_USERAGENT, "brelmor/1.0");
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!config.caFile.empty())
            curl_easy_setopt(curl, CURLOPT_CAINFO, config.caFile.c_str());
        // Stops libcurl from using signals for the timeout, which would be unsafe on a worker
        // thread.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, config.timeoutSeconds);
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // POSTFIELDS does not copy the data, so body must outlive curl_easy_perform. Being local
        // to this function, it does.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        // Lets libcurl stop early on a reply larger than the limit. The size test below catches
        // any reply that still gets through.
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(config.maxReplyBytes));
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, checkCancel);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, config.cancel);
        rc = curl_easy_perform(curl);
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_cleanup(curl);
    }
    // A transport error, any HTTP status other than 200 and an oversized reply all end in the same
    // no-reply error.
    if (rc != CURLE_OK || status != 200 || reply.size() > config.maxReplyBytes) {
        log.line("Paypal reply");
        log.line(Dashes);
        log.line("Keine Antwort vom Paypal-Server");
        log.line("(Firewall?)");
        Reply failed;
        failed.errorCode = ErrorNoReply;
        failed.errorText = LoadText(29119);
        return failed;
    }
    log.line("");
    log.line("Paypal reply");
    log.line(Dashes);
    log.line(reply);
    log.line("");
    // The balance flag tells evaluate which field makes an entry count.
    return evaluate(reply, balance);
}

} // namespace

std::string encode(const std::string& value)
{
    std::string out;
    for (const char c : value) {
        const auto u = static_cast<unsigned char>(c);
        if (needsEscape(u)) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", u);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

std::string decode(const std::string& value)
{
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        // A '%' not followed by two hex digits stays as it is, so '%4' or '%zz' pass unchanged.
        if (value[i] == '%' && i + 2 < value.size() && hexValue(value[i + 1]) >= 0 && hexValue(value[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(value[i + 1]) * 16 + hexValue(value[i + 2]));
            i += 2;
        } else {
            out += value[i];
        }
    }
    return out;
}

// Splits at every '&' and skips empty pieces. Name and value are decoded separately, and trailing
// CR and LF are stripped; a piece without '=' gets an empty value. For example,
// ACK=Success&L_AMT0=1%2E00 gives (ACK, Success) and (L_AMT0, 1.00).
std::vector<std::pair<std::string, std::string>> parsePairs(const std::string& reply)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    size_t start = 0;
    while (start <= reply.size()) {
        size_t end = reply.find('&', start);
        if (end == std::string::npos)
            end = reply.size();
        const std::string pair = reply.substr(start, end - start);
        if (!pair.empty()) {
            const size_t eq = pair.find('=');
            std::string name = decode(pair.substr(0, eq));
            while (!name.empty() && (name.back() == '\r' || name.back() == '\n'))
                name.pop_back();
            std::string value = eq == std::string::npos ? std::string() : decode(pair.substr(eq + 1));
            while (!value.empty() && (value.back() == '\r' || value.back() == '\n'))
                value.pop_back();
            pairs.emplace_back(std::move(name), std::move(value));
        }
        start = end + 1;
    }
    return pairs;
}

Reply evaluate(const std::string& text, bool balance)
{
    // The switch below goes by position in this list, so the order of the names must not change.
    static const char* const Fields[] = {"L_TIMESTAMP", "L_TIMEZONE",      "L_TYPE",        "L_EMAIL",
                                         "L_NAME",      "L_TRANSACTIONID", "L_STATUS",      "L_AMT",
                                         "L_FEEAMT",    "L_NETAMT",        "L_CURRENCYCODE"};
    Reply reply;
    const auto pairs = parsePairs(text);
    // An empty reply counts as success with no entries.
    if (pairs.empty()) {
        reply.ok = true;
        return reply;
    }
    bool failure = false, success = false;
    std::string longMessage;
    std::map<int, Transaction> entries;
    // An entry is kept only when its counting field arrived. For a search that field is the
    // transaction id; for GetBalance, whose entries are one balance per currency, it is the
    // amount.
    std::map<int, bool> counted;
    for (const auto& [name, value] : pairs) {
        // Any ACK containing "failure" wins over one containing "success". A reply with neither is
        // not ok.
        if (equalsIgnoreCaseCp1252(name, "ACK")) {
            const std::string lower = toLowerCp1252(value);
            failure = failure || lower.find("failure") != std::string::npos;
            success = success || lower.find("success") != std::string::npos;
            continue;
        }
        // Only the first error of a reply, index 0, is read.
        if (equalsIgnoreCaseCp1252(name, "L_ERRORCODE0")) {
            reply.errorCode = static_cast<int>(std::strtol(value.c_str(), nullptr, 10));
            continue;
        }
        if (equalsIgnoreCaseCp1252(name, "L_LONGMESSAGE0")) {
            longMessage = value;
            continue;
        }
        // Matches the name against each field prefix. The rest of the name must be an index of one
        // to four digits, so L_AMT12 fills entry 12. A matching prefix followed by anything else
        // ends the search for this pair.
        for (int f = 0; f < 11; ++f) {
            size_t length = 0;
            if (!startsWithIgnoreCase(name, Fields[f], length))
                continue;
            const std::string index = name.substr(length);
            if (index.empty() || index.size() > 4 || index.find_first_not_of("0123456789") != std::string::npos)
                break;
            const int n = std::stoi(index);
            Transaction& t = entries[n];
            // The amount is read for every field but used only for amount and fee, where an
            // unreadable value becomes 0.
            const CsvText::Amount amount = CsvText::readAmount(value, CsvText::DecimalMark::Point);
            switch (f) {
            case 0:
                readTimestamp(value, t.date, t.time);
                break;
            case 2:
                t.type = utf8ToCp1252(value);
                break;
            case 3:
                t.email = utf8ToCp1252(value);
                break;
            case 4:
                t.name = utf8ToCp1252(value);
                break;
            case 5:
                t.id = value;
                if (!balance)
                    counted[n] = true;
                break;
            case 6:
                t.status = utf8ToCp1252(value);
                break;
            case 7:
                t.amount = amount.valid ? amount.cents : 0;
                if (balance)
                    counted[n] = true;
                break;
            case 8:
                t.fee = amount.valid ? amount.cents : 0;
                break;
            case 10:
                t.currency = value;
                break;
            default: // time zone and net amount are not kept
                break;
            }
            break;
        }
    }
    // A failure returns no entries. With error code 10002, the long message follows text 29086 in
    // parentheses.
    if (failure) {
        reply.errorText =
            reply.errorCode == 10002
                ? FillPattern("%s<br><br>(%s)", {LoadText(29086), PlainInMarkup(utf8ToCp1252(longMessage))})
                : PlainInMarkup(utf8ToCp1252(longMessage));
        return reply;
    }
    reply.errorCode = 0;
    // std::map yields the entries in index order, so entry 0 comes first.
    for (auto& [n, t] : entries)
        if (counted.count(n))
            reply.entries.push_back(std::move(t));
    reply.ok = success;
    // A reply without a success ACK is not ok and carries the long message, which may be empty.
    if (!success)
        reply.errorText = PlainInMarkup(utf8ToCp1252(longMessage));
    return reply;
}

bool FindCredentials(CBankingKonto& account, Credentials& credentials, bool& changed)
{
    // The record's user wins over the store. Once the store has taken that user under the e-mail,
    // the record's copy is cleared.
    changed = false;
    PinStore& store = GetPinStore();
    credentials = Credentials{};
    credentials.user = account.m_paypalUser;
    if (credentials.user.empty()) {
        if (!account.m_paypalEmail.empty())
            store.lookup(UserKey, account.m_paypalEmail, credentials.user);
    } else if (!account.m_paypalEmail.empty()) {
        std::string error;
        if (store.store(UserKey, account.m_paypalEmail, credentials.user, error)) {
            account.m_paypalUser.clear();
            changed = true;
        }
    }
    // Secrets an older book kept scrambled in the record go to the secret store; they leave
    // the record even when the store cannot take them (then they serve this run only).
    for (auto [field, key] :
         {std::pair{&account.m_paypalPassword, PasswordKey}, std::pair{&account.m_paypalSignature, SignatureKey}}) {
        // Each older secret serves this run and is cleared from the record whatever the store
        // answers. Without a user it is not stored at all.
        if (field->empty())
            continue;
        std::string error;
        if (!credentials.user.empty())
            store.store(key, credentials.user, *field, error);
        (field == &account.m_paypalPassword ? credentials.password : credentials.signature) = *field;
        field->clear();
        changed = true;
    }
    // Password and signature are keyed by the user, so without a user neither can be looked up.
    if (credentials.user.empty())
        return false;
    if (credentials.password.empty())
        store.lookup(PasswordKey, credentials.user, credentials.password);
    if (credentials.signature.empty())
        store.lookup(SignatureKey, credentials.user, credentials.signature);
    return !credentials.password.empty() && !credentials.signature.empty();
}

bool KeepCredentials(const Credentials& credentials, const std::string& email, std::string& error)
{
    PinStore& store = GetPinStore();
    // Stops at the first refusal and keeps what was stored before it. error then holds the store's
    // reason.
    return store.store(UserKey, email, credentials.user, error) &&
           store.store(PasswordKey, credentials.user, credentials.password, error) &&
           store.store(SignatureKey, credentials.user, credentials.signature, error);
}

FetchResult Fetch(CBankingKonto& account, const Credentials& credentials, const Config& config)
{
    FetchResult result;
    const std::string url = account.m_paypalSandbox ? config.sandboxUrl : config.liveUrl;
    const auto cancelled = [&config] { return config.cancel && config.cancel->load(); };
    Log log(config.logPath);
    log.line(std::string(51, '-'));
    log.line("brelmor Paypal-Api Version 100");
    char now[32];
    const Date today = Date::today();
    std::snprintf(now, sizeof now, "%02d.%02d.%04d", today.day, today.month, today.year);
    log.line(now);
    log.line(std::string(51, '-'));

    // Balances come first. If they fail, nothing is searched and the account stays unchanged.
    const Reply balances =
        request(config, credentials, url, account.m_paypalEmail, "METHOD=GetBalance&RETURNALLCURRENCIES=1", true, log);
    if (!balances.ok) {
        result.errorCode = balances.errorCode;
        result.errorText = balances.errorText;
        return result;
    }
    if (cancelled()) {
        result.cancelled = true;
        return result;
    }

    // The search starts where the last fetch stopped, or at today when no date is kept. An unset
    // time becomes 00:00.
    const Date fromDate = account.m_fetchFrom.isSet() ? account.m_fetchFrom : today;
    const std::string start = timestampText(fromDate, account.m_fetchFromTime);
    std::vector<Transaction> collection;
    std::string end;
    // Each further request ends one minute after the earliest entry of the page before. The border
    // minute therefore comes twice, and the id-and-amount test keeps one copy of each entry.
    for (;;) {
        std::string parameters =
            "METHOD=TransactionSearch&TRANSACTIONCLASS=BalanceAffecting&STARTDATE=" + encode(start);
        if (!end.empty())
            parameters += "&ENDDATE=" + encode(end);
        const Reply page = request(config, credentials, url, account.m_paypalEmail, parameters, false, log);
        if (!page.ok) {
            result.errorCode = page.errorCode;
            result.errorText = page.errorText;
            return result;
        }
        size_t added = 0;
        for (const Transaction& t : page.entries) {
            const bool known = std::any_of(collection.begin(), collection.end(),
                                           [&t](const Transaction& c) { return c.id == t.id && c.amount == t.amount; });
            if (!known) {
                collection.push_back(t);
                ++added;
            }
        }
        // Stops at a page of 99 or fewer entries, a page with nothing new, 3000 or more collected
        // entries, or cancellation.
        if (page.entries.size() <= 99 || added == 0 || collection.size() >= 3000 || cancelled())
            break;
        // The next page ends one minute after the earliest entry of this one.
        Transaction earliest =
            *std::min_element(page.entries.begin(), page.entries.end(),
                              [](const Transaction& a, const Transaction& b) { return compareStamp(a, b) < 0; });
        Time t = earliest.time.isSet() ? earliest.time : Time{0, 0};
        Date d = earliest.date;
        // An earliest entry at 23:59 gives an end of 00:00 on the next day.
        if (++t.minute == 60) {
            t.minute = 0;
            if (++t.hour == 24) {
                t.hour = 0;
                d.addDays(1);
            }
        }
        end = timestampText(d, t);
    }
    if (cancelled()) {
        result.cancelled = true;
        return result;
    }

    // The next run starts at the latest entry; its minute comes again and the duplicate test
    // drops the repetition.
    const Date previousFrom = account.m_fetchFrom;
    const Time previousFromTime = account.m_fetchFromTime;
    // When nothing was found, the next fetch starts today at 00:00.
    if (collection.empty()) {
        account.m_fetchFrom = today;
        account.m_fetchFromTime = Time{0, 0};
    } else {
        const Transaction& latest =
            *std::max_element(collection.begin(), collection.end(),
                              [](const Transaction& a, const Transaction& b) { return compareStamp(a, b) < 0; });
        account.m_fetchFrom = latest.date;
        account.m_fetchFromTime = latest.time;
    }
    // The balances of this fetch replace the old lists. Entries without a currency or beyond 32
    // bits are left out.
    account.m_balanceCurrencies.clear();
    account.m_balances.clear();
    for (const Transaction& b : balances.entries) {
        if (b.currency.empty() || b.amount < INT32_MIN || b.amount > INT32_MAX)
            continue;
        account.m_balanceCurrencies.push_back(b.currency);
        account.m_balances.push_back(static_cast<int32_t>(b.amount));
        account.addCurrency(b.currency);
    }

    // Only stored items within the span of the fetched dates are matched. With nothing fetched,
    // first stays unset and no item is matched.
    Date first, last;
    for (const Transaction& t : collection) {
        if (!t.date.isSet())
            continue;
        if (!first.isSet() || t.date < first)
            first = t.date;
        if (!last.isSet() || t.date > last)
            last = t.date;
    }
    StoreBatch batch;
    std::vector<CBankingItem> stored;
    {
        CBankingItem item;
        // Walks all items of the store and keeps copies of this account's PayPal items.
        while (item.Next())
            if (item.m_kind == BankKind::Paypal && item.m_bankAccount == account.m_id)
                stored.push_back(item);
    }
    FetchedDuplicates duplicates(collection.size());
    for (size_t i = 0; i < collection.size(); ++i)
        duplicates.add(collection[i].date, collection[i].amount, i);
    for (CBankingItem& item : stored) {
        // Items marked new by an earlier fetch lose the mark here, so only this fetch's additions
        // carry it.
        if (item.m_new) {
            item.m_new = 0;
            item.Write();
        }
        if (!first.isSet() || item.m_date < first || item.m_date > last)
            continue;
        // A stored item removes at most one fetched entry of the same date and amount, and only
        // when fee and id also match. The id is compared with the purpose because items added here
        // keep the id there.
        duplicates.dropFirst(item.m_date, item.m_amount, [&](size_t i) {
            const Transaction& t = collection[i];
            return t.date == item.m_date && t.amount == item.m_amount && t.fee == item.m_fee && t.id == item.m_purpose;
        });
    }
    result.ok = true;
    bool incomplete = false;
    for (size_t i = 0; i < collection.size(); ++i) {
        const Transaction& t = collection[i];
        if (duplicates.dropped(i) || !t.date.isSet())
            continue;
        // Amounts or fees beyond 32 bits are counted as refused instead of being cut.
        if (t.amount < INT32_MIN || t.amount > INT32_MAX || t.fee < INT32_MIN || t.fee > INT32_MAX) {
            ++result.refused;
            continue;
        }
        CBankingItem item;
        item.m_kind = BankKind::Paypal;
        item.m_bankAccount = account.m_id;
        item.m_new = 1;
        item.m_amount = static_cast<int32_t>(t.amount);
        item.m_fee = static_cast<int32_t>(t.fee);
        item.m_currency = t.currency;
        item.m_date = t.date;
        item.m_time = t.time;
        item.m_counterName = t.name;
        item.m_counterAccount = t.email;
        item.m_postingText = t.status;
        item.m_purpose = t.id;
        // A failed add stops the loop, and the fetch-from date is put back below.
        if (!item.Add()) {
            incomplete = true;
            break;
        }
        account.addCurrency(item.m_currency);
        ++result.added;
        if (config.progress)
            config.progress(result.added);
        if (cancelled()) {
            result.cancelled = true;
            break;
        }
    }
    // Putting the old start back makes the next fetch search the same span again. Entries already
    // added then fall to the duplicate test.
    if (result.cancelled || incomplete) {
        // Entries left out must come again with the next fetch.
        account.m_fetchFrom = previousFrom;
        account.m_fetchFromTime = previousFromTime;
    }
    // result.ok stays true when writing the account fails. incomplete reports that case.
    result.incomplete = !account.Write() || incomplete;
    return result;
}

} // namespace PaypalNvp
