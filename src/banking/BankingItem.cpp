/*
 * Resets, serializes and reads texts out of one bank turnover record. The constructor relies on
 * Init to put every field in its empty state. Serialize uses one buffer call per field in a fixed
 * order, whether the buffer writes or reads. purposeLine walks the LF-separated purpose, and
 * firstPurposeLine and proposedNote build on it. The two free functions turn fetched texts into
 * the stored CR LF form and into one lower-cased line for searching.
 */
#include "banking/BankingItem.h"

#include "base/Cp1252.h"

#include <type_traits>

CBankingItem::CBankingItem() : CVarData(TypeCode)
{
    Init();
}

void CBankingItem::Init()
{
    m_kind = 0;
    m_bankAccount = 0;
    m_date = Date();
    m_time = Time();
    m_amount = 0;
    m_fee = 0;
    m_currency.clear();
    m_transactionCode = 0;
    m_purpose.clear();
    m_counterName.clear();
    m_counterAccount.clear();
    m_counterBankCode.clear();
    m_postingText.clear();
    m_reference.clear();
    m_new = m_uncleanedTexts = m_booked = m_chequeMark = m_pending = 0;
    for (int& f : m_reservedA)
        f = 0;
    for (int& f : m_reservedB)
        f = 0;
    m_recognisedBy = 0;
    m_bookedCategory = 0;
    m_note.clear();
    m_bookedSum = 0;
    m_valueDate = Date();
    m_bankReference.clear();
    m_endToEndId.clear();
    m_customerReference.clear();
    m_mandateId.clear();
    m_creditorId.clear();
    m_debtorId.clear();
    m_ultimateDebtor.clear();
    m_ultimateCreditor.clear();
}

void CBankingItem::Serialize(CVarBuffer& buffer)
{
    buffer.integer(m_kind);
    buffer.integer(m_bankAccount);
    buffer.date(m_date);
    buffer.time(m_time);
    buffer.integer(m_amount);
    buffer.integer(m_fee);
    buffer.string(m_currency);
    buffer.integer(m_transactionCode);
    buffer.string(m_purpose);
    buffer.string(m_counterName);
    buffer.string(m_counterAccount);
    buffer.string(m_counterBankCode);
    buffer.string(m_postingText);
    buffer.string(m_reference);
    // The pointer order is the bit order on disk, so reordering would move every stored flag; the
    // reserved slots keep their places between the named flags.
    buffer.flags({&m_new, &m_reservedA[0], &m_reservedA[1], &m_reservedA[2], &m_uncleanedTexts, &m_booked,
                  &m_chequeMark, &m_pending, &m_reservedB[0], &m_reservedB[1], &m_reservedB[2], &m_reservedB[3],
                  &m_reservedB[4], &m_reservedB[5], &m_reservedB[6], &m_reservedB[7]});
    buffer.integer(m_recognisedBy);
    buffer.integer(m_bookedCategory);
    buffer.string(m_note);
    buffer.integer(m_bookedSum);
    buffer.date(m_valueDate);
    buffer.string(m_bankReference);
    buffer.string(m_endToEndId);
    buffer.string(m_customerReference);
    buffer.string(m_mandateId);
    buffer.string(m_creditorId);
    buffer.string(m_debtorId);
    buffer.string(m_ultimateDebtor);
    buffer.string(m_ultimateCreditor);
}

std::string CBankingItem::purposeLine(int index) const
{
    size_t start = 0;
    for (int i = 0; i < index; ++i) {
        const size_t lf = m_purpose.find('\n', start);
        if (lf == std::string::npos)
            return {};
        start = lf + 1;
    }
    const size_t lf = m_purpose.find('\n', start);
    // When no LF follows, the line runs to the end of the purpose, so the last line needs no
    // terminator.
    std::string line = m_purpose.substr(start, lf == std::string::npos ? std::string::npos : lf - start);
    std::string out;
    // Every CR is dropped, not only the one before the LF, so "a\r" becomes "a".
    for (const char c : line)
        if (c != '\r')
            out += c;
    return out;
}

std::string CBankingItem::firstPurposeLine() const
{
    return purposeLine(0);
}

std::string CBankingItem::proposedNote() const
{
    std::string note;
    // Only CR is removed from the name; an LF inside it stays. With name "Shop" and purpose "Inv
    // 1\r\nX" the note is "Shop Inv 1", and with an empty name it is just "Inv 1".
    for (const char c : m_counterName)
        if (c != '\r')
            note += c;
    if (!note.empty())
        note += ' ';
    return note + firstPurposeLine();
}

std::string CleanBankText(const std::string& text)
{
    std::string out;
    std::string line;
    // The separator goes in only between kept lines, so the result never starts or ends with CR
    // LF.
    auto flush = [&] {
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        if (!line.empty()) {
            if (!out.empty())
                out += "\r\n";
            out += line;
        }
        line.clear();
    };
    for (const char c : text) {
        if (c == '\r')
            continue;
        if (c == '\n') {
            flush();
            continue;
        }
        // Leading blanks and every blank after a blank are skipped: "  a   b \n\n c" becomes "a
        // b\r\nc".
        if (c == ' ' && (line.empty() || line.back() == ' '))
            continue;
        line += c;
    }
    // The last line has no LF after it and is only added by this final flush.
    flush();
    return out;
}

std::string JoinedLowerText(const std::string& text)
{
    std::string joined;
    joined.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a CR directly followed by LF is removed, with no blank put in its place: "ab\r\ncd"
        // becomes "abcd", while a lone CR stays.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
            continue;
        }
        joined += text[i];
    }
    return toLowerCp1252(joined);
}

// Imports hold turnovers by the hundred thousand in growing vectors: they must move.
static_assert(std::is_nothrow_move_constructible_v<CBankingItem>);
