/*
 * Reads and writes the program's settings under fixed keys through the storage calls of
 * CUniStammdaten. Each getter gives a default when a key is absent, and some of those defaults
 * come from the regional settings. Setters store values unchecked, so getters such as GetKomma,
 * GetDruckenRand and GetFontSize check what they read back. Booleans are stored as 1 or 0, and any
 * nonzero value reads as on.
 */
#include "store/Stammdaten.h"

#include "base/Regional.h"

#include <algorithm>
#include <cstdio>

namespace {

// The country number of France in the regional table: there cheques are everyday money.
constexpr int CountryFrance = 19;

} // namespace

// The regional currency serves whenever no "Waehrung" key is stored.
std::string CStammdaten::GetWaehrung() const
{
    return GetString("Waehrung", currentRegionalSettings().currency);
}
void CStammdaten::SetWaehrung(const std::string& symbol)
{
    WriteString("Waehrung", symbol);
}

std::string CStammdaten::GetKomma() const
{
    // Every amount text is built with this and read back by stripping "," and ".": any
    // other value (a hand-edited file, an empty key) would make figures unreadable.
    std::string fallback = currentRegionalSettings().decimalSeparator;
    // The regional value is itself checked: a separator such as "'" becomes ",".
    if (fallback != "," && fallback != ".")
        fallback = ",";
    const std::string value = GetString("Komma", fallback);
    // A stored ";" or an empty string is not accepted, and the checked regional fallback is
    // answered in its place.
    return value == "," || value == "." ? value : fallback;
}
void CStammdaten::SetKomma(const std::string& separator)
{
    WriteString("Komma", separator);
}

bool CStammdaten::GetScheckbuch() const
{
    // Only the default depends on the country. A stored value always wins, so a French user can
    // switch the cheque book off and others can switch it on.
    return GetGlobalInt("Scheckbuch", currentRegionalSettings().country == CountryFrance ? 1 : 0) != 0;
}
void CStammdaten::SetScheckbuch(bool on)
{
    WriteGlobalInt("Scheckbuch", on ? 1 : 0);
}

uint32_t CStammdaten::GetScheckKontoId() const
{
    const std::string value = GetString("ScheckKontoID");
    // An absent or empty key means account 0.
    return value.empty() ? 0 : static_cast<uint32_t>(parseNumber(value));
}
void CStammdaten::SetScheckKontoId(uint32_t id)
{
    WriteString("ScheckKontoID", std::to_string(id));
}

// For example, "5,12,5,20" gives {5,12,5,20}. "5,12" stops with count 2, so all four margins stay
// 10. "1,2,3,4,5" is read up to its fourth number and gives {1,2,3,4}.
std::array<int, 4> CStammdaten::GetDruckenRand() const
{
    std::array<int, 4> margins{10, 10, 10, 10};
    const std::string text = GetString("DruckenRand");
    std::array<int, 4> read{};
    size_t count = 0;
    size_t start = 0;
    while (!text.empty() && count < 4) {
        const size_t comma = text.find(',', start);
        read[count++] = static_cast<int>(
            parseNumber(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        // The last number has no comma after it, so this ends the scan after it is read.
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    // All four margins or none are taken, so a partial list never mixes stored and default values.
    if (count == 4)
        margins = read;
    return margins;
}

void CStammdaten::SetDruckenRand(const std::array<int, 4>& m)
{
    char text[64];
    // Four ints need at most 47 characters with their commas, so 64 bytes always hold the text.
    std::snprintf(text, sizeof(text), "%d,%d,%d,%d", m[0], m[1], m[2], m[3]);
    WriteString("DruckenRand", text);
}

bool CStammdaten::GetAutoSchnitt() const
{
    // Global flags go through GetGlobalInt/WriteGlobalInt. The per-computer ones further down go
    // through GetInt/WriteInt, so a getter and its setter must use the same pair.
    return GetGlobalInt("AutoSchnitt", 1) != 0;
}
void CStammdaten::SetAutoSchnitt(bool on)
{
    WriteGlobalInt("AutoSchnitt", on ? 1 : 0);
}
Date CStammdaten::GetSchnittVon() const
{
    return GetDate("SchnittVon");
}
void CStammdaten::SetSchnittVon(const Date& date)
{
    WriteDate("SchnittVon", date);
}
Date CStammdaten::GetSchnittBis() const
{
    return GetDate("SchnittBis");
}
void CStammdaten::SetSchnittBis(const Date& date)
{
    WriteDate("SchnittBis", date);
}
bool CStammdaten::GetSaldoAnzeigen() const
{
    return GetGlobalInt("SaldoAnzeigen", 1) != 0;
}
void CStammdaten::SetSaldoAnzeigen(bool on)
{
    WriteGlobalInt("SaldoAnzeigen", on ? 1 : 0);
}

int CStammdaten::GetFontSize() const
{
    // A stored 120 reads as 110 and 50 reads as 90. SetFontSize writes the value unclamped.
    return std::clamp(GetInt("FontSize", 100), 90, 110);
}
void CStammdaten::SetFontSize(int percent)
{
    WriteInt("FontSize", percent);
}
int CStammdaten::GetMinFontsize() const
{
    return GetInt("MinFontsize", 8);
}
void CStammdaten::SetMinFontsize(int points)
{
    WriteInt("MinFontsize", points);
}
int CStammdaten::GetLastChild() const
{
    return GetInt("LastChild", 0);
}
void CStammdaten::SetLastChild(int view)
{
    WriteInt("LastChild", view);
}
bool CStammdaten::GetShowHelp() const
{
    return GetInt("ShowHelp", 1) != 0;
}
void CStammdaten::SetShowHelp(bool on)
{
    WriteInt("ShowHelp", on ? 1 : 0);
}
bool CStammdaten::GetDauerVorab() const
{
    return GetInt("DauerVorab", 1) != 0;
}
void CStammdaten::SetDauerVorab(bool on)
{
    WriteInt("DauerVorab", on ? 1 : 0);
}
bool CStammdaten::GetStornoHinweis() const
{
    return GetInt("StornoHinweis", 1) != 0;
}
void CStammdaten::SetStornoHinweis(bool on)
{
    WriteInt("StornoHinweis", on ? 1 : 0);
}
bool CStammdaten::GetNurMitBudget() const
{
    return GetInt("NurMitBudget", 0) != 0;
}
void CStammdaten::SetNurMitBudget(bool on)
{
    WriteInt("NurMitBudget", on ? 1 : 0);
}
bool CStammdaten::GetBudgetDblclk() const
{
    return GetInt("BudgetDblclk", 0) != 0;
}
void CStammdaten::SetBudgetDblclk(bool on)
{
    WriteInt("BudgetDblclk", on ? 1 : 0);
}
int CStammdaten::GetTyp() const
{
    return GetInt("Typ", 1);
}
void CStammdaten::SetTyp(int kind)
{
    WriteInt("Typ", kind);
}
uint32_t CStammdaten::GetKontoId() const
{
    return GetId("KontoID", 0);
}
void CStammdaten::SetKontoId(uint32_t id)
{
    WriteId("KontoID", id);
}
uint32_t CStammdaten::GetKonto2Id() const
{
    return GetId("Konto2ID", 0);
}
void CStammdaten::SetKonto2Id(uint32_t id)
{
    WriteId("Konto2ID", id);
}
uint32_t CStammdaten::GetPersonId() const
{
    return GetId("PersonID", 0);
}
void CStammdaten::SetPersonId(uint32_t id)
{
    WriteId("PersonID", id);
}
uint32_t CStammdaten::GetGruppeId(int kind) const
{
    // Each booking kind has its own key: kind 2 reads "GruppeID2".
    return GetId("GruppeID" + std::to_string(kind), 0);
}
void CStammdaten::SetGruppeId(int kind, uint32_t id)
{
    WriteId("GruppeID" + std::to_string(kind), id);
}
uint32_t CStammdaten::GetGebGruppeId() const
{
    return GetId("GebGruppeID", 0);
}
void CStammdaten::SetGebGruppeId(uint32_t id)
{
    WriteId("GebGruppeID", id);
}
