/*
 * Converts a bank account between its stored text entries and its fields, hides the PIN with a
 * position-dependent character shift, and reads and writes dates in bank form. Load resets to
 * defaults before reading, so an older, shorter entry list keeps the defaults for every trailing
 * field it lacks; Save always writes the full list, and ValidateAccount checks the formats.
 */
#include "banking/fints/HbciKonto.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Standard order: A..Z, 0..9, a..z. The scramble alphabet is a fixed permutation of it.
constexpr char kStandard[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqrstuvwxyz";
constexpr char kScramble[] = "dNMxJFUQlbc4afRSP3vHy2hoZEYA70zOGkeX6qCKLj8rwm1uTDnpgVWsB9i5tI";

int standardIndex(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= '0' && c <= '9')
        return 26 + (c - '0');
    if (c >= 'a' && c <= 'z')
        return 36 + (c - 'a');
    return -1;
}

// Linear search over the 62 scramble characters; -1 for anything else.
int scrambleIndex(char c)
{
    for (int i = 0; i < 62; ++i)
        if (kScramble[i] == c)
            return i;
    return -1;
}

// An empty text gives the fallback; non-numeric text gives atoi's 0, and "12x" gives 12.
int toInt(const std::string& text, int fallback)
{
    if (text.empty())
        return fallback;
    return std::atoi(text.c_str());
}

// An empty text counts as all digits.
bool allDigits(const std::string& text)
{
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Splits on runs of blanks and drops empty parts, so "  a  b " gives {"a", "b"} and a blank-only
// text gives none.
std::vector<std::string> splitBlanks(const std::string& text)
{
    std::vector<std::string> parts;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t start = text.find_first_not_of(' ', pos);
        if (start == std::string::npos)
            break;
        const size_t end = text.find(' ', start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        pos = end == std::string::npos ? text.size() : end;
    }
    return parts;
}

} // namespace

// Characters outside A..Z, 0..9, a..z pass through unchanged. For the others, the standard index
// is shifted by the position, so 'C' (index 2) at position 3 becomes kScramble[5], and repeated
// PIN digits scramble differently.
std::string CHbciKonto::ScramblePin(const std::string& pin)
{
    std::string out = pin;
    for (size_t i = 0; i < out.size(); ++i) {
        const int index = standardIndex(out[i]);
        if (index >= 0)
            out[i] = kScramble[(index + static_cast<int>(i % 62)) % 62];
    }
    return out;
}

// Reverses the shift: index 5 at position 3 gives kStandard[2], 'C'. Adding 62 before the last
// modulo keeps a negative difference in range.
std::string CHbciKonto::UnscramblePin(const std::string& scrambled)
{
    std::string out = scrambled;
    for (size_t i = 0; i < out.size(); ++i) {
        const int index = scrambleIndex(out[i]);
        if (index >= 0)
            out[i] = kStandard[((index - static_cast<int>(i % 62)) % 62 + 62) % 62];
    }
    return out;
}

// An unset date gives an empty text, which ParseHbciDate then rejects, so Load keeps the default
// fetchFrom.
std::string HbciDateText(const Date& date)
{
    if (!date.isSet())
        return "";
    char text[48];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", date.day, date.month, date.year);
    return text;
}

// Accepts DD.MM.YYYY or eight digits read as YYYYMMDD; date is written only when Date::set accepts
// the values.
bool ParseHbciDate(const std::string& text, Date& date)
{
    int d = 0;
    int m = 0;
    int y = 0;
    Date result;
    if (text.size() == 10 && text[2] == '.' && text[5] == '.' &&
        std::sscanf(text.c_str(), "%2d.%2d.%4d", &d, &m, &y) == 3 && result.set(d, m, y)) {
        date = result;
        return true;
    }
    if (text.size() == 8 && allDigits(text) &&
        result.set(std::atoi(text.substr(6, 2).c_str()), std::atoi(text.substr(4, 2).c_str()),
                   std::atoi(text.substr(0, 4).c_str()))) {
        date = result;
        return true;
    }
    return false;
}

// Starts fetching from the first day of the current month.
CHbciKonto::CHbciKonto()
{
    const Date today = Date::today();
    fetchFrom = Date(1, today.month, today.year);
}

// Fewer than MinimumEntries entries leaves the object untouched and returns false.
bool CHbciKonto::Load(const std::vector<std::string>& e)
{
    if (e.size() < MinimumEntries)
        return false;
    *this = CHbciKonto();
    bankCode = e[BankCode];
    accountNumber = e[AccountNumber];
    customerId = e[CustomerId];
    userId = e[UserId];
    systemId = e[SystemId];
    scrambledPin = e[ScrambledPin];
    url = e[Url];
    name = e[Name];
    iban = e[Iban];
    bic = e[Bic];
    hbciVersion = toInt(e[HbciVersion], 220);
    securityFunction = toInt(e[SecurityFunction], 999);
    statementVersion = toInt(e[StatementVersion], 5);
    balanceVersion = toInt(e[BalanceVersion], 5);
    bpdVersion = toInt(e[BpdVersion], 0);
    updVersion = toInt(e[UpdVersion], 0);
    // An unparsable date leaves the constructor's first-of-month value.
    ParseHbciDate(e[FetchFrom], fetchFrom);
    balance = toInt(e[Balance], 0);
    // Each later entry is read only when the list is long enough, so older lists keep the
    // defaults.
    if (e.size() > Currency)
        currency = e[Currency];
    if (e.size() > BalanceOff)
        balanceOff = toInt(e[BalanceOff], 0);
    if (e.size() > HktanVersion)
        hktanVersion = toInt(e[HktanVersion], 0);
    if (e.size() > CamtFormats) {
        camtVersion = toInt(e[CamtVersion], 0);
        camtFormats = splitBlanks(e[CamtFormats]);
    }
    if (e.size() > ApprovalNextWait) {
        approvalPolls = toInt(e[ApprovalPolls], 0);
        approvalFirstWait = toInt(e[ApprovalFirstWait], 0);
        approvalNextWait = toInt(e[ApprovalNextWait], 0);
    }
    return true;
}

std::vector<std::string> CHbciKonto::Save() const
{
    std::vector<std::string> e(EntryCount);
    e[BankCode] = bankCode;
    e[AccountNumber] = accountNumber;
    e[CustomerId] = customerId;
    e[UserId] = userId;
    e[SystemId] = systemId;
    e[ScrambledPin] = scrambledPin;
    e[Url] = url;
    e[Name] = name;
    e[Iban] = iban;
    e[Bic] = bic;
    e[HbciVersion] = std::to_string(hbciVersion);
    e[SecurityFunction] = std::to_string(securityFunction);
    e[StatementVersion] = std::to_string(statementVersion);
    e[BalanceVersion] = std::to_string(balanceVersion);
    e[BpdVersion] = std::to_string(bpdVersion);
    e[UpdVersion] = std::to_string(updVersion);
    e[FetchFrom] = HbciDateText(fetchFrom);
    e[Balance] = std::to_string(balance);
    e[Currency] = currency;
    e[BalanceOff] = std::to_string(balanceOff);
    e[HktanVersion] = std::to_string(hktanVersion);
    e[CamtVersion] = std::to_string(camtVersion);
    // Joins the formats with single blanks, the form splitBlanks reads back.
    for (const std::string& format : camtFormats)
        e[CamtFormats] += (e[CamtFormats].empty() ? "" : " ") + format;
    e[ApprovalPolls] = std::to_string(approvalPolls);
    e[ApprovalFirstWait] = std::to_string(approvalFirstWait);
    e[ApprovalNextWait] = std::to_string(approvalNextWait);
    return e;
}

std::string CHbciKonto::pin() const
{
    // A stored scrambled PIN takes precedence over one typed in this session.
    return scrambledPin.empty() ? typedPin : UnscramblePin(scrambledPin);
}

bool ValidateAccount(const CHbciKonto& k)
{
    // The bank code must be exactly eight digits; the account number may be empty or up to ten
    // digits.
    if (k.bankCode.size() != 8 || !allDigits(k.bankCode))
        return false;
    if (k.accountNumber.size() > 10 || !allDigits(k.accountNumber))
        return false;
    if (k.customerId.size() > 32 || k.userId.size() > 32 || k.systemId.size() > 32)
        return false;
    // Checks the PIN that pin() returns, so a scrambled PIN is checked after unscrambling.
    if (k.pin().size() < 5)
        return false;
    return k.hbciVersion == 220 || k.hbciVersion == 300;
}
