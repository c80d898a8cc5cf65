#pragma once

#include "banking/BankingKonto.h"
#include "banking/Recognition.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The columns of the turnover list, in their fixed order.
enum class TurnoverColumn : int
{
    Datum = 0,
    Verwendung = 1, // "Auftraggeber und Verwendung"
    Konto = 2,
    Erkennung = 3, // "Rubrik" on the booked tab
    Betrag = 4,
};
constexpr int TurnoverColumnCount = 5;

// One row of the turnover list: its cells in list row markup, the picture and sort keys.
struct TurnoverRow
{
    uint32_t id = 0;
    int symbol = -1;
    Date date;
    int64_t amount = 0; // amount plus fee: what the Betrag cell adds up to
    bool recognised = false;
    bool pending = false; // not booked by the bank yet: shown grey, left out of the sums
    std::array<std::string, TurnoverColumnCount> cells;
};

// The model behind the online banking view ("Bankumsätze"): the new turnovers (tab 0) or
// the booked ones in the current period (tab 1) of the chosen bank account (0 = all), with
// the header link, the footer figures and the chart's title. Bank texts are shown as
// plain text (they can never open a markup tag). The period is the booking list's shared
// period. Reads the global record store; writes nothing except through recognize().
class TurnoverListModel
{
public:
    enum Tab
    {
        NewTab = 0,
        BookedTab = 1,
    };

    int tab() const { return m_tab; }
    void setTab(int tab) { m_tab = tab == BookedTab ? BookedTab : NewTab; }
    uint32_t bankAccount() const { return m_bankAccount; }
    void setBankAccount(uint32_t id) { m_bankAccount = id; }

    // Reloads the bank accounts (chooser, names); a chosen account that is gone falls back
    // to all accounts.
    void loadBankAccounts();
    const std::vector<CBankingKonto>& bankAccounts() const { return m_accounts; }
    const CBankingKonto* chosenAccount() const;

    // The recognition pass for the chosen bank account (fills the marks' look-ups);
    // answers whether any turnover changed.
    bool recognize();
    // Reads the turnovers of the tab and builds the rows in date order.
    void fill();

    const std::vector<TurnoverRow>& rows() const { return m_rows; }
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    int rowOf(uint32_t id) const;
    void removeRow(uint32_t id);
    void sort(TurnoverColumn column, bool ascending);

    // Column titles for the current tab.
    std::array<std::string, TurnoverColumnCount> columnTitles() const;
    // "<h1>%s   <link>%s</link>", or 274 without any bank account.
    std::string headerText() const;
    // Footer: "Summe: ..", "%d Umsätze", on tab 0 "%d erkannt", each a separate text.
    std::string sumText() const;
    std::string countText() const;
    std::string recognisedText() const;
    int64_t incomeTotal() const { return m_income; }
    int64_t expenseTotal() const { return m_expense; }
    int recognisedCount() const { return m_recognised; }
    std::string chartTitle() const;
    std::string chartSubtitle() const;

    // The name shown for the chosen bank account (144 "Alle Konten" for 0).
    std::string chosenName() const;

    static std::string amountCell(int64_t amount, int64_t fee, const std::string& currency);

private:
    // "Konto": the bank account's name, line break, its description text.
    static std::string accountText(const CBankingKonto& account);
    struct CellTexts
    {
        const std::string& date;
        const std::string& account;
    };
    void makeRow(const CBankingItem& item, const CellTexts& texts, TurnoverRow& row) const;
    void totals();

    int m_tab = NewTab;
    uint32_t m_bankAccount = 0;
    std::vector<CBankingKonto> m_accounts;
    std::map<uint32_t, size_t> m_accountIndex;
    RecognitionLookups m_lookups;
    bool m_lookupsLoaded = false;
    std::vector<TurnoverRow> m_rows;
    int64_t m_income = 0;
    int64_t m_expense = 0;
    int m_recognised = 0;
};

// The details text of turnovers (markup with tab stops): for one turnover its date,
// purpose, amount, fee, posting text and code, the payer or payee, and its state; for
// several their count and sums.
std::string TurnoverDetailsText(const std::vector<uint32_t>& ids);
