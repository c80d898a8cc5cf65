#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CGruppen;
class CKonto;
class CPerson;
class CWaehrung;

// What the master-data dialogs need the user for beyond plain questions: the replacement
// dialog (CErsetzenDlg) when a category to be deleted is in use.
class MasterDataHost
{
public:
    virtual ~MasterDataHost() = default;
    // Chooses the category that replaces categoryId in the bookings and standard bookings
    // that use it. Answers false for Cancel. The default answers false.
    virtual bool chooseReplacement(uint32_t categoryId, uint32_t& replacementId);
};

// The operations of the master-data dialogs (categories, accounts, persons, currencies)
// that change the book: checking an edited record before it is written, deleting with
// the questions of each kind (through the message sink, OK/Cancel with Cancel default),
// and keeping the caches current. Every change is written to the store at once.
class MasterDataMaintenance
{
public:
    explicit MasterDataMaintenance(MasterDataHost* host = nullptr);

    // The name to store from an edit dialog's name field, which shows the record's
    // display name as editable text. A record named by the program (a built-in name from
    // a text id, or a default by its type) keeps no name of its own while the field still
    // shows that name, so it goes on following the program language; any other text is
    // the user's own name. An empty field keeps the built-in name too.
    static std::string editedName(const std::string& typed, const std::string& storedName,
                                  const std::string& displayName);

    // --- Categories ---------------------------------------------------------------
    // OK of the category dialog: an empty name shows 136, a subcategory without parent
    // 137 (false, nothing written). A category that is neither expense nor "both" (for a
    // subcategory: whose parent is neither) loses its budget flag; a main category gets
    // parent 0. Then Add (id 0) or Write and rebuild the category list.
    bool saveCategory(CGruppen& category);
    // The budget link of the category dialog: "Budget festlegen..." without budget,
    // "monatlich  %s" when all twelve months are equal, else "Budget:  %s - %s" with the
    // smallest and the largest monthly amount.
    static std::string budgetLinkText(bool hasBudget, const std::array<int32_t, 12>& budgets);
    // Whether the category dialog offers a budget: expense and "both" categories, and
    // subcategories of one.
    static bool budgetOffered(const CGruppen& category);

    // Deletes one category: refuses a main category with subcategories (135), asks 138,
    // lets the host choose a replacement when bookings or standard bookings use it (and
    // writes the replacement into each of them), then deletes the record. Answers whether
    // it was deleted.
    bool deleteCategory(uint32_t categoryId);
    // Whether any booking or standard booking uses the category.
    static bool categoryInUse(uint32_t categoryId);
    // Writes newId into every booking and standard booking with oldId; answers how many
    // records changed.
    static int replaceCategory(uint32_t oldId, uint32_t newId);

    // --- Accounts -----------------------------------------------------------------
    // OK of the account dialog: an empty name shows 151. Add or Write, rebuild the cache.
    bool saveAccount(CKonto& account);
    // Asks 146/145; when bookings use any of them (as account or transfer target) asks
    // 147/148 and deletes those bookings; then deletes the accounts. Answers whether
    // anything was deleted.
    bool deleteAccounts(const std::vector<uint32_t>& accountIds);

    // --- Persons ------------------------------------------------------------------
    // OK of the person dialog: an empty name shows 159.
    bool savePerson(CPerson& person);
    // Asks 157/158 and deletes the persons; bookings keep their person id.
    bool deletePersons(const std::vector<uint32_t>& personIds);

    // --- Currencies ---------------------------------------------------------------
    // OK of the currency dialog: an empty code shows 153. Add or Write, rebuild the cache.
    bool saveCurrency(CWaehrung& currency);
    // Asks 142 and deletes the currencies; bookings are not touched.
    bool deleteCurrencies(const std::vector<uint32_t>& currencyIds);
    // Rate as the dialog shows it ("1,2500" with the decimal separator of the settings)
    // and reads it back: up to four decimals, "," or "."; a rate must be above 0. False
    // leaves rate unchanged.
    static std::string rateText(int32_t rate);
    static bool readRate(const std::string& text, int32_t& rate);

private:
    MasterDataHost* m_host;
    MasterDataHost m_defaultHost;
};
