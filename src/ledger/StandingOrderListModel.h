#pragma once

#include "base/Date.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CBuchung;

constexpr int StandingOrderColumnCount = 7;

// One row of the standing-order list: a standing order as the view shows it.
struct StandingOrderRow
{
    uint32_t id = 0; // the standing order's record id
    Date next;       // sort key of "Nächste"
    bool expired = false;
    int symbol = -1;       // the category's symbol for the first column; -1 none
    int effectiveKind = 0; // 1 income, 2 expense, 0 neither, seen from the current account
    int32_t burden = 0;    // monthly burden on the current account (cents, signed)
    std::array<std::string, StandingOrderColumnCount> cells; // Windows-1252 list markup
};

// The model behind the standing-order view ("Daueraufträge"): every standing order that
// touches the current account (LedgerSession), its seven cells, the header and the
// monthly burden (income and expense per month), and the changes made from the view:
// new, edit, delete, copy, paste, each followed by posting the dates that fell due.
//
// Row indices are positions in rows(), sorted by next date, equal dates by id. Records
// are read from and written to the global record store; questions go through the message
// sink.
class StandingOrderListModel
{
public:
    StandingOrderListModel();

    // Reads all standing orders; with selectId that order's row becomes selectedRow().
    void fill(uint32_t selectId = 0);

    const std::vector<StandingOrderRow>& rows() const { return m_rows; }
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    const StandingOrderRow& row(int index) const { return m_rows[static_cast<size_t>(index)]; }
    int rowOf(uint32_t id) const;
    int selectedRow() const { return m_selectedRow; }

    // "<h1>%s" with the account name or "Alle Konten".
    std::string headerText() const;
    // The monthly burden of all listed orders: incomes (positive) and expenses (positive).
    int64_t incomeBurden() const { return m_incomeBurden; }
    int64_t expenseBurden() const { return m_expenseBurden; }
    // The panel's titles: "Daueraufträge" and "Monatliche Belastung".
    static std::string chartTitle();
    static std::string chartSubtitle();

    // Column titles (strings 4200..4206) and default relative widths.
    static std::string columnTitle(int column);
    static int defaultWidth(int column);
    // The text of an interval code 0..7 ("wöchentlich" ... "jährlich"), "" outside.
    static std::string intervalText(int interval);
    // An amount's monthly share by its interval (integer division, toward zero).
    static int64_t monthlyShare(int64_t amount, int interval);
    // How many dates an order still produces from its next date up to its end (0 without end).
    static int remainingCount(const CBuchung& order);

    // --- Changes --------------------------------------------------------------------
    // The defaults of a new standing order (see the class comment of the dialog).
    void prepareNew(CBuchung& order) const;
    // After OK on a new order: adds it, posts the dates due by today, shows it (switching
    // the current account when it doesn't touch the shown one). booked receives the ids
    // of the bookings made. Answers false when the store refused it.
    bool addNew(CBuchung& order, std::vector<uint32_t>* booked = nullptr);
    // After OK on an edited order: writes it, posts what is due, shows it.
    bool update(CBuchung& order, std::vector<uint32_t>* booked = nullptr);
    // Asks string 205, then deletes the orders of the rows. Bookings already posted stay.
    // Answers false when cancelled or nothing was selected.
    bool deleteRows(const std::vector<int>& selectedRows);
    // Copy: remembers the first selected order's id in the shared internal clipboard.
    bool copyRow(const std::vector<int>& selectedRows) const;
    static bool canPaste();
    // Paste: loads the remembered record as a new standing order (a plain booking becomes
    // monthly from the first day of next month); false when it no longer exists.
    bool preparePaste(CBuchung& order) const;

    // --- The dialog's OK --------------------------------------------------------------
    enum class Problem
    {
        None,
        NoAccount,  // string 197
        NoPerson,   // string 198
        NoTarget,   // string 182
        SameTarget, // string 183
        NoNextDate, // string 201
        ZeroAmount, // string 177
        Negative,   // the reversal hint (only when "StornoHinweis" is on)
        Retroactive // question 208: the next date lies more than two whole months back
    };
    // The first check the order fails, in the dialog's order; Negative only when
    // warnNegative, Retroactive only after the others pass.
    static Problem check(const CBuchung& order, bool warnNegative, const Date& today);
    // The date a date field gives back: the stored date itself while the field still shows
    // it, so an order on the 31st whose next date falls in February (shown "28.02.2026")
    // keeps its 31st; otherwise the typed text read in the program's date format.
    static Date editedDate(const Date& stored, const std::string& typed);
    // Whole months from the earlier to the later date (less one when the later day is
    // smaller, unless both are the last days of their months).
    static int wholeMonthsBetween(const Date& a, const Date& b);

private:
    StandingOrderRow makeRow(const CBuchung& order) const;
    bool touchesAccount(const CBuchung& order) const;
    void place(const CBuchung& order);

    std::vector<StandingOrderRow> m_rows;
    int64_t m_incomeBurden = 0;
    int64_t m_expenseBurden = 0;
    int m_selectedRow = -1;
};
