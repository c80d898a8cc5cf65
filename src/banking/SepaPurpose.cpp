#include "banking/SepaPurpose.h"

#include <cstring>
#include <vector>

namespace {

struct Keyword
{
    const char* name; // with its "+"
    std::string SepaPurpose::*field;
};

// Amount keywords (original and fee amounts of a return) are known so that they end the
// value before them; their own values are not kept.
const Keyword keywords[] = {
    {"EREF+", &SepaPurpose::endToEndId},     {"KREF+", &SepaPurpose::customerReference},
    {"MREF+", &SepaPurpose::mandateId},      {"CRED+", &SepaPurpose::creditorId},
    {"DEBT+", &SepaPurpose::debtorId},       {"SVWZ+", &SepaPurpose::purpose},
    {"ABWA+", &SepaPurpose::ultimateDebtor}, {"ABWE+", &SepaPurpose::ultimateCreditor},
    {"IBAN+", &SepaPurpose::iban},           {"BIC+", &SepaPurpose::bic},
    {"COAM+", nullptr},                      {"OAMT+", nullptr},
};

const Keyword* keywordAt(const std::string& text, size_t pos)
{
    for (const Keyword& k : keywords) {
        const size_t n = std::strlen(k.name);
        if (text.compare(pos, n, k.name) == 0)
            return &k;
    }
    return nullptr;
}

std::string trimmed(const std::string& s)
{
    size_t b = 0;
    size_t e = s.size();
    while (b < e && s[b] == ' ')
        ++b;
    while (e > b && s[e - 1] == ' ')
        --e;
    return s.substr(b, e - b);
}

} // namespace

SepaPurpose SplitSepaPurpose(const std::string& text)
{
    SepaPurpose out;
    // The lines run together; remember where each began, for keywords at a line start.
    std::string joined;
    std::vector<bool> lineStart;
    bool atStart = true;
    for (const char c : text) {
        if (c == '\r')
            continue;
        if (c == '\n') {
            atStart = true;
            continue;
        }
        joined += c;
        lineStart.push_back(atStart);
        atStart = false;
    }

    struct Hit
    {
        size_t pos;
        const Keyword* keyword;
    };
    std::vector<Hit> hits;
    for (size_t i = 0; i < joined.size(); ++i) {
        if (!(lineStart[i] || joined[i - 1] == ' '))
            continue;
        // Every keyword has its "+" as fourth or fifth character.
        if (!(i + 3 < joined.size() && (joined[i + 3] == '+' || (i + 4 < joined.size() && joined[i + 4] == '+'))))
            continue;
        if (const Keyword* k = keywordAt(joined, i)) {
            hits.push_back({i, k});
            i += std::strlen(k->name) - 1;
        }
    }
    if (hits.empty()) {
        out.purpose = text;
        return out;
    }
    out.structured = true;
    const std::string lead = trimmed(joined.substr(0, hits.front().pos));
    for (size_t h = 0; h < hits.size(); ++h) {
        const size_t from = hits[h].pos + std::strlen(hits[h].keyword->name);
        const size_t to = h + 1 < hits.size() ? hits[h + 1].pos : joined.size();
        if (!hits[h].keyword->field)
            continue;
        std::string& field = out.*(hits[h].keyword->field);
        const std::string value = trimmed(joined.substr(from, to - from));
        // A keyword given twice (seen with SVWZ) continues its value.
        if (!field.empty() && !value.empty())
            field += ' ';
        field += value;
    }
    if (!lead.empty())
        out.purpose = out.purpose.empty() ? lead : lead + ' ' + out.purpose;
    return out;
}
