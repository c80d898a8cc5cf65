#pragma once

#include "store/UniStammdaten.h"

#include <array>
#include <string>

// The program's settings with their keys, defaults and forms. The generic calls of
// CUniStammdaten stay available for keys of single views ("ListWidth%d" ...).
class CStammdaten : public CUniStammdaten
{
public:
    using CUniStammdaten::CUniStammdaten;

    // Section GLOBAL.
    // "Waehrung": main currency symbol; by default the regional settings' currency.
    std::string GetWaehrung() const;
    void SetWaehrung(const std::string& symbol);
    // "Komma": decimal separator, "," or "."; by default (and in place of anything else
    // stored) the regional settings' separator.
    std::string GetKomma() const;
    void SetKomma(const std::string& separator);
    // "Scheckbuch": on by default where the regional settings say France.
    bool GetScheckbuch() const;
    void SetScheckbuch(bool on);
    uint32_t GetScheckKontoId() const; // "ScheckKontoID"
    void SetScheckKontoId(uint32_t id);
    // "DruckenRand": left, top, right, bottom in mm; 10 each unless four are stored.
    std::array<int, 4> GetDruckenRand() const;
    void SetDruckenRand(const std::array<int, 4>& margins);
    bool GetAutoSchnitt() const; // "AutoSchnitt"
    void SetAutoSchnitt(bool on);
    Date GetSchnittVon() const; // "SchnittVon"
    void SetSchnittVon(const Date& date);
    Date GetSchnittBis() const; // "SchnittBis"
    void SetSchnittBis(const Date& date);
    bool GetSaldoAnzeigen() const; // "SaldoAnzeigen"
    void SetSaldoAnzeigen(bool on);

    // The computer's section.
    int GetFontSize() const; // "FontSize", clamped to 90..110
    void SetFontSize(int percent);
    int GetMinFontsize() const; // "MinFontsize"
    void SetMinFontsize(int points);
    int GetLastChild() const; // "LastChild" as stored
    void SetLastChild(int view);
    bool GetShowHelp() const; // "ShowHelp"
    void SetShowHelp(bool on);
    bool GetDauerVorab() const; // "DauerVorab"
    void SetDauerVorab(bool on);
    bool GetStornoHinweis() const; // "StornoHinweis"
    void SetStornoHinweis(bool on);
    bool GetNurMitBudget() const; // "NurMitBudget"
    void SetNurMitBudget(bool on);
    bool GetBudgetDblclk() const; // "BudgetDblclk"
    void SetBudgetDblclk(bool on);
    int GetTyp() const; // "Typ": kind proposed for a new booking
    void SetTyp(int kind);
    uint32_t GetKontoId() const; // "KontoID"
    void SetKontoId(uint32_t id);
    uint32_t GetKonto2Id() const; // "Konto2ID"
    void SetKonto2Id(uint32_t id);
    uint32_t GetPersonId() const; // "PersonID"
    void SetPersonId(uint32_t id);
    uint32_t GetGruppeId(int kind) const; // "GruppeID%d"
    void SetGruppeId(int kind, uint32_t id);
    uint32_t GetGebGruppeId() const; // "GebGruppeID"
    void SetGebGruppeId(uint32_t id);
};
