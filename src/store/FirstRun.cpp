/*
 * Creates a new book's default records and tells whether a book has any records.
 * CreateFirstRunRecords opens the store once, pauses undo recording when it is the global store,
 * and adds categories, accounts and the person in that order, stopping at the first failure. Each
 * create function passes its store pointer on to Add.
 */
#include "store/FirstRun.h"

#include "store/Gruppen.h"
#include "store/Konto.h"
#include "store/Person.h"
#include "store/VarBase.h"
#include "store/UndoHistory.h"

namespace {

// One row of the default table: a string-table id in place of a name, the category kind and its
// symbol.
struct DefaultCategory
{
    int nameTextId;
    int kind;
    int symbol;
};

// Sub-categories (kind 4) belong to the main category listed last before them.
constexpr DefaultCategory defaultCategories[] = {
    {418, CategoryKind::Income, 7},    {390, CategoryKind::Sub, 2},      {391, CategoryKind::Sub, 36},
    {392, CategoryKind::Expense, 16},  {393, CategoryKind::Sub, 16},     {394, CategoryKind::Sub, 63},
    {395, CategoryKind::Sub, 54},      {396, CategoryKind::Sub, 17},     {397, CategoryKind::Expense, 35},
    {398, CategoryKind::Sub, 13},      {399, CategoryKind::Sub, 53},     {400, CategoryKind::Sub, 20},
    {401, CategoryKind::Transfer, 39}, {402, CategoryKind::Sub, 9},      {403, CategoryKind::Sub, 12},
    {406, CategoryKind::Expense, 2},   {407, CategoryKind::Sub, 2},      {408, CategoryKind::Sub, 59},
    {409, CategoryKind::Sub, 34},      {410, CategoryKind::Sub, 20},     {411, CategoryKind::Expense, 54},
    {412, CategoryKind::Sub, 61},      {413, CategoryKind::Sub, 18},     {414, CategoryKind::Sub, 57},
    {404, CategoryKind::Expense, 28},  {405, CategoryKind::Expense, 33}, {415, CategoryKind::Expense, 43},
    {416, CategoryKind::Expense, 49},
};

} // namespace

bool IsBookEmpty(CVarBase* store)
{
    // A null store means the global one.
    CVarBase& base = store ? *store : GetGlobalBase();
    // A header alone (a store opened and never written to) holds no records either.
    return base.GetBlockCount() <= 1;
}

bool CreateDefaultCategories(CVarBase* store)
{
    // Id of the latest main row; a kind-4 row placed before any main would get parent 0.
    uint32_t lastMain = 0;
    for (const DefaultCategory& def : defaultCategories) {
        CGruppen category;
        category.m_kind = def.kind;
        category.m_symbol = def.symbol;
        category.m_nameTextId = def.nameTextId;
        category.m_parent = def.kind == CategoryKind::Sub ? lastMain : 0;
        // The first failed add ends the loop; records added before it stay.
        if (!category.Add(store))
            return false;
        // Reads the id that Add left in m_id, so an income, expense or transfer row becomes the
        // parent of the kind-4 rows after it.
        if (def.kind != CategoryKind::Sub)
            lastMain = category.m_id;
    }
    return true;
}

bool CreateDefaultAccounts(int language, CVarBase* store)
{
    struct DefaultAccount
    {
        int nameTextId;
        int symbol;
    };
    // The second account's symbol depends on the language: 9 for language 0, else 5.
    const DefaultAccount accounts[] = {{387, 7}, {388, language == 0 ? 9 : 5}, {389, 6}};
    for (const DefaultAccount& def : accounts) {
        CKonto account;
        account.m_symbol = def.symbol;
        account.m_nameTextId = def.nameTextId;
        if (!account.Add(store))
            return false;
    }
    return true;
}

bool CreateDefaultPerson(CVarBase* store)
{
    CPerson person;
    person.m_symbol = 0;
    person.m_nameTextId = 417;
    return person.Add(store);
}

bool CreateFirstRunRecords(int language, CVarBase* store)
{
    // One open count across all adds keeps the file open for the whole set.
    CVarBase& base = store ? *store : GetGlobalBase();
    if (!base.Open())
        return false;
    // A new book's first records are where its history begins, not steps of it.
    const UndoPause pause(&base == &GetGlobalBase(), false);
    const bool ok =
        CreateDefaultCategories(store) && CreateDefaultAccounts(language, store) && CreateDefaultPerson(store);
    // Closed whether or not the adds succeeded; the pause ends only at return, after the close.
    base.Close();
    return ok;
}
