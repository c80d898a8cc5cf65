#pragma once

#include "ledger/BookingColumns.h"
#include "ledger/BookingRow.h"
#include "ledger/Period.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class BookingSearch;
class CBuchung;

// The model behind the booking list ("Buchungen"): which bookings of the book are shown
// for the current account and period (or a search), their rows with the seven cell
// texts, the opening balance, the income and expense totals, the header line and the
// status bar, and the changes made from the list (placing a changed booking, deleting,
// copy and paste, the defaults of new bookings).
//
// The current account and period are the program-wide values of LedgerSession; changing
// them here changes them for the other views. Records are read from and written to the
// global record store at once; master data (names, symbols) come from the caches.
//
// Row indices are positions in rows(). Row 0 is the opening-balance row outside search
// mode. Messages (delete confirmations) go through the message sink.
class BookingListModel
{
public:
    BookingListModel();
    ~BookingListModel();

    // --- Filter -------------------------------------------------------------------
    // The account whose effects the list shows: LedgerSession::currentAccount(), or in
    // search mode the searched account (0 = all), so that a search for one account
    // shows its bookings' effect on it whatever the current account is.
    uint32_t account() const;
    void setAccount(uint32_t accountId); // sets it; call fill() afterwards
    Period& period();                    // LedgerSession::currentPeriod()
    // Steps the period (spinner) and answers whether it changed; call fill() afterwards.
    bool stepPeriod(bool forward);

    // Search mode: the search replaces account and period as the filter. nullptr leaves
    // search mode. Call fill() afterwards.
    void setSearch(std::shared_ptr<BookingSearch> search);
    bool inSearchMode() const { return static_cast<bool>(m_search); }
    const BookingSearch* search() const { return m_search.get(); }

    // Account chooser items: "Alle Konten" with data 255, then every account by name with
    // data = id * 256 + account type. The current account is item data / 256.
    struct ChooserItem
    {
        std::string text;
        uint32_t data = 0;
    };
    static std::vector<ChooserItem> accountChooserItems();

    // The filter field: rows whose note, category or amount contain this text (regardless
    // of case; an amount matches with or without its thousands separators and sign). Empty
    // shows every row. Call fill() afterwards. While it is set the opening-balance row is
    // left out, the totals and the status bar count the rows shown, and every change
    // refills the list.
    void setTextFilter(const std::string& text);
    const std::string& textFilter() const { return m_textFilter; }
    bool matchesTextFilter(const BookingRow& row) const;

    // --- Filling ------------------------------------------------------------------
    // Reads the whole book once: rows in date order (equal dates by record id), the
    // opening balance, both totals, and the automatic notes rebuilt on the way.
    // Planned standing-order rows follow the setting "DauerVorab". With selectId, the
    // row of that record becomes selectedRow().
    void fill(uint32_t selectId = 0);

    const std::vector<BookingRow>& rows() const { return m_rows; }
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    const BookingRow& row(int index) const { return m_rows[static_cast<size_t>(index)]; }
    // Index of the first row carrying this id (a planned row carries its standing
    // order's id), -1 when none. The opening-balance row (id 0) is never found.
    int rowOf(uint32_t id) const;
    // The row selected by the last fill/placement (-1 = none); the view selects it.
    int selectedRow() const { return m_selectedRow; }

    int64_t openingBalance() const { return m_openingBalance; }
    // Whether the rows carry a running balance: one account is shown and no search. The
    // balances follow the date order whatever the sorting, and a text filter hides rows
    // without changing the balance after the ones it shows.
    bool showsBalance() const;
    // The running balance of a row as amount text ("<red>" when negative); empty when
    // the list shows no balance.
    std::string balanceCell(int index) const;
    int64_t incomeTotal() const { return m_incomeTotal; }
    int64_t expenseTotal() const { return m_expenseTotal; }

    // Whether the filter lets this booking into the list (account/period or search).
    bool passesFilter(const CBuchung& booking) const;
    // The booking's effect on the current account in cents (income +, expense -, a
    // transfer - on its account, + on its target, 0 in the all-accounts view). 64 bits:
    // the negation of a stored -2147483648 has no 32-bit form.
    int64_t effect(const CBuchung& booking) const;
    // Income 1, expense 2 or neither 0 for the totals, seen from account a (0 = all): a
    // transfer is neither in the all-accounts view, otherwise an expense of its account
    // and an income of its target while its amount is zero or positive.
    static int effectiveKind(const CBuchung& booking, uint32_t a);
    // Adds (sign +1) or takes off (sign -1) a booking's contribution to the totals.
    void addToTotals(const CBuchung& booking, int sign);

    // Fills a row's cells from a booking (planned = a future standing-order date).
    BookingRow makeRow(const CBuchung& booking, bool planned) const;

    // --- Sorting ------------------------------------------------------------------
    // Sorts by a column with its sort kind (Datum by date, Betrag by amount, the others
    // by cell text, byte-wise); equal values keep their order. The opening-balance row
    // stays on top.
    void sort(BookingColumn column, bool ascending);

    // --- Texts --------------------------------------------------------------------
    // "<h1>%s   <link>%s</link>" with the account name and the period text, or in search
    // mode "<h1>%s   <link>Neue Suche...</link>" with the search's description.
    std::string headerText() const;
    // "Monatsende:" ("Jahresende:" for whole years) / "Summe:" (search or text filter) /
    // "%d Buchungen:" (two or more rows selected).
    std::string statusLabel(const std::vector<int>& selectedRows) const;
    // Sum of the Betrag cells of the selected rows (two or more) or of all rows, read
    // from the cell texts ("<gray>" cells skipped).
    int64_t statusValue(const std::vector<int>& selectedRows) const;
    // statusValue as amount text (with "<red>" when negative).
    std::string statusValueText(const std::vector<int>& selectedRows) const;
    // Chart title: the account name (or "Alle Konten") and the period text, or
    // "Suchergebnis" and the search's title in search mode.
    std::string chartTitle() const;
    std::string chartSubtitle() const;

    // The column layout (loaded on construction).
    BookingColumns& columns() { return m_columns; }
    const BookingColumns& columns() const { return m_columns; }

    // --- Changes ------------------------------------------------------------------
    // After a booking was added or changed: reuses its row when the date is unchanged,
    // else moves the row into date order; a booking the filter rejects leaves search
    // mode, switches the account when it doesn't touch the current one, moves the
    // period to its month (or year in year mode) and refills. The booking's row is
    // selected afterwards; answers its index.
    int placeBooking(const CBuchung& booking);

    // New booking (command 32804): the defaults from the settings "Typ", "GruppeID%d",
    // "KontoID", "Konto2ID", "PersonID" (a current account replaces the account; a
    // missing account becomes 0), date today, notes flag set, id 0.
    void prepareNewBooking(CBuchung& booking) const;
    // After OK on a new booking: adds it to the store, its note to the automatic notes,
    // its contribution to the totals, places it, and keeps its values as the defaults of
    // the next one. Answers false when the store refused it.
    bool addNewBooking(CBuchung& booking);
    // After the series of new bookings ended: stores the defaults in the settings.
    void storeNewBookingDefaults() const;

    // After OK on an edited plain booking: writes it, moves its contribution, updates the
    // automatic notes when the note changed, places it. A standing order refills the
    // list instead. Answers false when the store refused it.
    bool updateBooking(const CBuchung& before, CBuchung& after);

    // Deletes the selected rows' records (a planned row deletes its standing order),
    // after asking string 173/174 and, when a standing order is among them, string 207.
    // Fewer than 10 rows are removed in place, 10 or more refill the list. Answers false
    // when the user cancelled or nothing was selected.
    bool deleteRows(const std::vector<int>& selectedRows);

    // Copy (32815): remembers the record id of the first selected row in the program's
    // internal clipboard and answers a text for the system clipboard (the selected rows'
    // cells, tab-separated, markup removed). Empty when nothing usable is selected.
    std::string copyRows(const std::vector<int>& selectedRows) const;
    // Whether paste (32816) is enabled: an id is remembered.
    static bool canPaste();
    // Paste: loads the remembered booking and turns it into a plain new booking for the
    // entry dialog (standing-order flag and dates off, cheque cleared, notes flag set, id 0).
    // The system clipboard is never asked: its text may come from anywhere. False when
    // nothing is remembered or the record no longer exists. After OK call addNewBooking().
    bool preparePaste(CBuchung& booking) const;

    // The amount text of the list (grouping, "<red>" when negative) for the current
    // settings.
    static std::string amountCell(int64_t cents);

private:
    bool touchesAccount(const CBuchung& booking) const;
    void computeBalances();
    void applyTextFilter();
    void addRowSorted(BookingRow row);
    int insertPosition(const Date& date) const;
    void recountRow(int index, int sign);
    std::string accountName(uint32_t id) const;

    std::vector<BookingRow> m_rows;
    std::shared_ptr<BookingSearch> m_search;
    std::string m_textFilter;       // as typed
    std::string m_textFilterLower;  // trimmed, lower case
    BookingColumns m_columns;
    int64_t m_openingBalance = 0;
    int64_t m_incomeTotal = 0;
    int64_t m_expenseTotal = 0;
    int m_selectedRow = -1;

    // Defaults carried from one new booking to the next.
    struct Defaults
    {
        int kind = 1;
        uint32_t category[4] = {0, 0, 0, 0};
        uint32_t account = 0;
        uint32_t target = 0;
        uint32_t person = 0;
        Date date;
        bool loaded = false;
    };
    mutable Defaults m_defaults;
};
