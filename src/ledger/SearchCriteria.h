#pragma once

#include "ledger/BookingSearch.h"
#include "ledger/Period.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>

class CBuchung;

// What a search of the booking list looks for ("Suchen"): a text or an amount, a date
// range, an account, a person, a category (with or without its subcategories), the kind
// seen from the searched account, or only bookings without category. A field at its
// zero value does not restrict.
//
// The program keeps one set of criteria for the whole run (programWide()), so that
// "Neue Suche..." opens the search dialog with the last search. The views that show the
// bookings behind one of their rows (budget, reports, statistics) fill it the same way:
//
//     SearchCriteria& search = SearchCriteria::startProgrammatic();
//     search.usePeriod = true;
//     search.period = period;
//     search.category = categoryId;
//     search.withSubcategories = true;
//     search.kind = BookingKind::Expense;
//
// and then show the booking list in search mode (the window's command 32851), which
// builds its filter with makeSearch(SearchCriteria::programWide()).
struct SearchCriteria
{
    std::string text;       // as typed (Windows-1252)
    int32_t amount = 0;     // cents; 0 = no amount search (set from text by takeText)
    bool usePeriod = false; // restrict to period
    Period period;          // its own range, not a shared period
    uint32_t account = 0;   // 0 = any; the booking's account or a transfer's target
    uint32_t person = 0;    // 0 = any
    uint32_t category = 0;  // 0 = any
    bool withSubcategories = false;
    int kind = 0; // 0 any, 1 income, 2 expense, seen from account
    bool withoutCategory = false;

    // The program's criteria, living until the program ends.
    static SearchCriteria& programWide();
    // Resets the program's criteria and answers them for a search without the dialog.
    static SearchCriteria& startProgrammatic();

    // Takes a typed text and decides whether it is an amount (readAmount); amount is 0
    // when it is not.
    void takeText(const std::string& typed);

    // Reads a search text as an amount in cents. A text is an amount when it holds only
    // digits, "." and ",", or when it starts with a whole number other than 0; a leading
    // "-" makes it negative. The separator is "," when the text holds one, else ".";
    // the number before it gives whole units (a "." grouping thousands before a ","
    // is skipped), the digits after it the cents: one digit counts tenths, digits past
    // the second are ignored. So "27,20" and "27,2" read 2720 and "100" reads 10000.
    // Answers false (cents unchanged) for any other text.
    static bool readAmount(const std::string& text, int32_t& cents);
    // Whether a text that reads as an amount also carries other characters ("12abc"):
    // such a search also finds notes that contain the text.
    static bool isMixedText(const std::string& text);

    // Whether nothing restricts: no text, category, person, account, period, kind and
    // not "without category". The dialog refuses such a search.
    bool isEmpty() const;
    // The period of a search that uses one and whose start and end are both set.
    bool periodComplete() const;

    // The parts that are set, joined by ", ": the text in quotes, the period text, the
    // category (or "Ohne Angabe"), the account, the person and the kind; "Suchen:" goes
    // before it when there is a text.
    std::string description() const;
};

// The booking list's filter for a set of criteria. Names and the category's
// subcategories are taken from the caches once, when it is made.
class CriteriaSearch : public BookingSearch
{
public:
    explicit CriteriaSearch(const SearchCriteria& criteria);

    bool matches(const CBuchung& booking) const override;
    std::string description() const override { return m_description; }
    Date rangeEnd() const override;
    std::string chartTitle() const override;
    uint32_t account() const override { return m_criteria.account; }

    const SearchCriteria& criteria() const { return m_criteria; }

private:
    SearchCriteria m_criteria;
    std::string m_needle; // the text in lower case, empty when the note is not searched
    bool m_alsoAmount = false;
    std::unordered_set<uint32_t> m_categories;
    std::string m_description;
};

std::shared_ptr<BookingSearch> makeSearch(const SearchCriteria& criteria);
