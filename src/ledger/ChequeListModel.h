#pragma once

#include "ledger/BookingListModel.h"
#include "ledger/BookingRow.h"

#include <cstdint>
#include <string>
#include <vector>

class CBuchung;

// The model behind the cheque book ("Scheckbuch"): the bookings paid or received by
// cheque that touch the current account, on tab 0 ("Offen") those not yet cleared by
// the bank whatever their date, on tab 1 ("Gebuchte Schecks") the cleared ones of the
// current period. A cheque is a booking with its paid-by-cheque flag; the rows are the
// booking list's rows with the cheque number in the second column.
//
// Row indices are positions in rows(), sorted by date, equal dates by record id. The
// current account and period are the shared ones of LedgerSession. Records are read from
// and written to the global record store; questions go through the message sink.
class ChequeListModel
{
public:
    static constexpr int OpenTab = 0;
    static constexpr int ClearedTab = 1;

    int tab() const { return m_tab; }
    void setTab(int tab) { m_tab = tab == ClearedTab ? ClearedTab : OpenTab; }

    // Reads the whole book; with selectId that cheque's row becomes selectedRow().
    void fill(uint32_t selectId = 0);

    const std::vector<BookingRow>& rows() const { return m_rows; }
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    const BookingRow& row(int index) const { return m_rows[static_cast<size_t>(index)]; }
    int rowOf(uint32_t id) const;
    // The category symbol the date cell of a row carries (-1 none); reads the cheque.
    int symbolOf(int index) const;
    int selectedRow() const { return m_selectedRow; }

    int64_t incomeTotal() const { return m_incomeTotal; }
    int64_t expenseTotal() const { return m_expenseTotal; }

    // Whether a booking is listed on the current tab.
    bool passesFilter(const CBuchung& booking) const;

    // "<h1>%s" with the account name or "Alle Konten"; on the cleared tab followed by
    // the period as a link.
    std::string headerText() const;
    // "Summe:" and the sum of the Betrag cells (selected rows when two or more).
    std::string statusLabel() const;
    std::string statusValueText(const std::vector<int>& selectedRows) const;
    // The panel: the account name (or "Alle Konten") and "Offene Schecks" or the period.
    std::string chartTitle() const;
    std::string chartSubtitle() const;
    // Column titles: the booking list's, "Scheck Nr." in the second column.
    static std::string columnTitle(BookingColumn column);

    // --- Changes --------------------------------------------------------------------
    // New cheque: "KontoID" (or the current account), "Konto2ID", "PersonID", expense,
    // today, notes flag and paid-by-cheque flag set.
    void prepareNew(CBuchung& booking) const;
    // After OK: adds (or writes) the booking and places it. Answers false when the store
    // refused it.
    bool addNew(CBuchung& booking);
    bool update(CBuchung& booking);
    // Clearing (32935): on the open tab the selected cheques become cleared; on the
    // cleared tab question 346 first, then they become open again. The rows leave the
    // tab. Answers false when cancelled or nothing was selected.
    bool clearRows(const std::vector<int>& selectedRows);
    // Deletes the selected cheques after question 173/174.
    bool deleteRows(const std::vector<int>& selectedRows);

    // Shows a cheque after it was added or changed: in the current tab when it belongs
    // there, otherwise the tab of its state (the period moved to its month or year on the
    // cleared tab); the current account switches to its account when another is shown.
    // Answers its row.
    int place(const CBuchung& booking);

private:
    bool touchesAccount(const CBuchung& booking) const;

    BookingListModel m_bookings; // the booking list's row and effect rules
    std::vector<BookingRow> m_rows;
    int m_tab = OpenTab;
    int64_t m_incomeTotal = 0;
    int64_t m_expenseTotal = 0;
    int m_selectedRow = -1;
};
