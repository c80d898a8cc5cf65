#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CBuchung;
class CKonto;
class CPerson;
class CWaehrung;

// The controls of the booking entry dialog that a failed check puts the focus on.
enum class EntryControl
{
    None,
    Date,
    Amount,
    Account,
    Person,
    Target, // the target chooser; its drop-down opens as well
    Category,
    Note
};

// What the entry model needs the dialog for: the small dialogs it opens itself. The
// defaults (no UI) answer "Cancel" for the account and person dialogs, "OK" for the
// negative-amount hint and keep a currency's rate.
class BookingEntryHost
{
public:
    virtual ~BookingEntryHost() = default;
    // Account dialog (a booking without account): on OK fill name etc.; the model adds
    // the record. Answers whether the user pressed OK.
    virtual bool editNewAccount(CKonto& account);
    // Person dialog, likewise.
    virtual bool editNewPerson(CPerson& person);
    // The hint before a negative amount (text: the Storno-Einnahme/-Ausgabe hint). Set
    // dontShowAgain when its check box is ticked. Answers MessageResult::Ok or Cancel.
    virtual int negativeAmountHint(const std::string& text, bool& dontShowAgain);
    // Currency dialog on a currency (new ones arrive with rate 10000 and the upper-cased
    // code). On OK the model writes the record. Answers whether the user pressed OK.
    virtual bool editCurrency(CWaehrung& currency);
};

// The model of the booking entry dialog (CBuchungDlg): the dialog pushes the fields in
// as the user edits them and calls ok(); the model converts a foreign amount, runs the
// checks in their order (each with its message through the message sink), remembers a
// standard booking and keeps the split remainder. It edits the booking in memory only;
// the caller stores it (BookingListModel::addNewBooking / updateBooking).
class BookingEntry
{
public:
    // booking: the record to edit (id 0 for a new one). Not owned; must outlive the model.
    // A new booking without amount starts with the split remainder while a split runs.
    explicit BookingEntry(CBuchung& booking, BookingEntryHost* host = nullptr);
    ~BookingEntry();

    CBuchung& booking() { return m_booking; }
    bool isNew() const;

    // Button texts: a new booking "<b>Eintragen" / "Schliessen", else "OK" / "Abbrechen".
    std::string okButtonText() const;
    std::string cancelButtonText() const;

    // The category proposed for a new booking of this kind: "GruppeID%d" when it names a
    // category; otherwise the first category (tree order) stored with this kind, else the
    // first category, else 0.
    static uint32_t proposedCategory(int kind);
    // The target account proposed for a transfer from account: "Konto2ID" when it names an
    // account; otherwise the first account of the list other than account (so the second
    // one when account is the first or none), or the only account there is; 0 without
    // accounts.
    static uint32_t proposedTarget(uint32_t account);

    // Kind tabs (1 income, 2 expense, 3 transfer). A new booking not made from a turnover
    // takes the category chosen for that kind earlier in this dialog, else the proposed
    // category of that kind: a look at the transfer tab loses no expense category.
    void setKind(int kind);
    // Kind colour of the entry panel (0xRRGGBB).
    static uint32_t kindColor(int kind);
    // Category choice: puts the category's default note into the note when the note is
    // empty or (new booking) still equals the last prefill.
    void setCategory(uint32_t categoryId);
    // A note typed by the user (never overwritten by a category change afterwards).
    void setNote(const std::string& note);
    const std::string& lastPrefill() const { return m_lastPrefill; }

    // Amount field text (e.g. "12,50" or "12,50 USD"); reads number and currency code.
    // In the own currency the booking's amount is the amount; a foreign amount is kept
    // aside until ok() converts it.
    // Answers false when the number could not be read (the amount is left unchanged);
    // amountTooLarge() then tells a number beyond the largest amount from other input.
    bool setAmountText(const std::string& text);
    bool amountTooLarge() const { return m_amountTooLarge; }
    // An amount in the own currency (the calculator's result, a split total).
    void setAmount(int32_t cents);
    // The amount field's text: no grouping, at least three digits, currency code.
    std::string amountText() const;
    const std::string& currencyCode() const { return m_currencyCode; }
    // A booking made from a turnover in another currency starts with its code.
    void setCurrencyCode(const std::string& code) { m_currencyCode = code; }
    // Leaving the amount field: a foreign code without currency record creates one (rate
    // 10000, upper-cased code) and opens the currency dialog through the host. A code
    // already in the table opens nothing.
    void leaveAmountField();
    // The conversion link "Umgerechnet:  <link>...</link>" while the code is foreign, else
    // "".
    std::string conversionText() const;
    // The amount converted into the own currency (the amount itself in own currency).
    int32_t convertedAmount() const;

    // Chooser values; the ids go straight into the booking.
    void setAccount(uint32_t accountId);
    void setTarget(uint32_t accountId);
    void setPerson(uint32_t personId);
    void setDate(int day, int month, int year);
    // The date as typed, read in the program's date format. A day beyond its month's end
    // ("31.02.2026") is a date that does not exist: ok() refuses it (99300) instead of
    // booking the month's last day.
    void setDateText(const std::string& text);
    bool dateDoesNotExist() const { return !m_impossibleDate.empty(); }

    // Whether the person chooser and its label show (two or more persons).
    static bool showPersonChooser();
    // Category chooser entries: "<n>Keine Rubrik" (id 0) first, then the categories of the
    // booking's kind (or "both") and those under the same main category, in tree order.
    struct Choice
    {
        uint32_t id = 0;
        std::string text;
        int symbol = -1;
    };
    std::vector<Choice> categoryChoices() const;

    // "Als Standardbuchung merken" (hidden for a booking made from a turnover).
    void setRememberAsStandard(bool remember) { m_rememberAsStandard = remember; }
    bool rememberAsStandard() const { return m_rememberAsStandard; }

    // Takes over a standard booking: account, category, person, amount (when not 0),
    // note (when not empty) and, for a transfer, the target account.
    void applyStandard(uint32_t standardBookingId);

    // Cheque controls (only with the cheque book option): the check box reads "Als Scheck
    // erhalten" for an income, "Mit Scheck bezahlt" otherwise; the cleared button "Offen"
    // or "Gebucht" and toggles the cleared flag.
    std::string chequeCheckText() const;
    std::string chequeClearedText() const;
    void toggleChequeCleared();

    // Splitting. The split button's text: "Splitten" or "noch %s" with the remainder.
    static std::string splitButtonText();
    // OK of the split dialog with the entered total: a negative total shows string 306
    // and answers false; otherwise the remainder becomes the total and an amount larger
    // than it is lowered to it.
    bool startSplit(int32_t total);
    // "Splitten beenden".
    static void endSplit();

    // OK: refuses an amount beyond the largest one, typed or after conversion (90000);
    // converts a foreign amount, then checks date (179), amount (177), the split
    // remainder (303, question), account and person (dialogs through the host), the
    // target of a transfer (182, 183), a negative amount (hint through the host),
    // remembers a standard booking and lowers the split remainder. Answers true when the
    // dialog may close with OK; otherwise focus() names the control to focus.
    bool ok();
    // The hint shown before a negative amount is booked (a reversal of the kind), translated.
    static std::string negativeAmountHintText(int kind);
    EntryControl focus() const { return m_focus; }

private:
    void prefillNote(uint32_t categoryId);
    void rememberStandard();

    CBuchung& m_booking;
    BookingEntryHost* m_host;
    std::unique_ptr<BookingEntryHost> m_defaultHost;
    std::string m_currencyCode;
    int32_t m_typedAmount = 0;
    bool m_amountTooLarge = false; // the last text was a number beyond MaxAmount
    std::string m_impossibleDate;  // the typed text of a date that does not exist
    std::string m_lastPrefill;
    uint32_t m_categoryOfKind[4] = {0, 0, 0, 0}; // chosen in this dialog, per kind
    bool m_rememberAsStandard = false;
    EntryControl m_focus = EntryControl::None;
};
