/*
 * Checks the category record: its type code, its defaults and the order of its fields, the round
 * trip through Add and Read, and loading of a shorter record. It also checks how the shown name
 * and proposed note fall back to the string-table text of m_nameTextId. Finally it checks the
 * records a first run creates: 28 categories in tree order, then accounts and the person.
 */
#include "store/FirstRun.h"
#include "store/Gruppen.h"
#include "store/Konto.h"
#include "store/Person.h"
#include "test_StoreSupport.h"

TEST_F(BookTest, CategoryDefaultsAndFieldOrder)
{
    CGruppen category;
    EXPECT_EQ(category.typeCode(), 15);
    Bytes empty;
    // The layout is parent, kind, symbol (default -1), name, default note, twelve monthly budgets,
    // a one-byte budget flag and the name text id.
    empty.i32(0).i32(0).i32(-1).str("").str("");
    for (int m = 0; m < 12; ++m)
        empty.i32(0);
    empty.u8(0).i32(0);
    EXPECT_EQ(serialize(category), empty.data);

    category.m_parent = 4;
    category.m_kind = CategoryKind::Sub;
    category.m_symbol = 16;
    category.m_name = "Miete";
    category.m_defaultNote = "Miete Wohnung";
    for (int m = 0; m < 12; ++m)
        category.m_budgets[static_cast<size_t>(m)] = 1000 * (m + 1);
    category.m_hasBudget = 1;
    category.m_nameTextId = 393;
    Bytes full;
    // The second 4 is CategoryKind::Sub as stored.
    full.i32(4).i32(4).i32(16).str("Miete").str("Miete Wohnung");
    for (int m = 0; m < 12; ++m)
        full.i32(1000 * (m + 1));
    full.u8(1).i32(393);
    EXPECT_EQ(serialize(category), full.data);

    ASSERT_TRUE(category.Add());
    CGruppen read;
    ASSERT_TRUE(read.Read(category.m_id));
    EXPECT_EQ(serialize(read), full.data);
}

TEST_F(BookTest, OlderCategoryWithoutNameTextIdLoads)
{
    Bytes old;
    // This record ends after the twelve budgets, so the budget flag and the text id must load as
    // 0.
    old.i32(0).i32(2).i32(28).str("Essen").str("");
    for (int m = 0; m < 12; ++m)
        old.i32(20000);
    CGruppen category;
    deserialize(category, old.data);
    EXPECT_EQ(category.m_name, "Essen");
    EXPECT_EQ(category.m_budgets[11], 20000);
    EXPECT_EQ(category.m_hasBudget, 0);
    EXPECT_EQ(category.m_nameTextId, 0);
}

TEST_F(BookTest, CategoryShownNameAndDefaultNote)
{
    struct Case
    {
        const char* name;
        const char* note;
        int textId;
        const char* shownName;
        const char* shownNote;
    } cases[] = {
        {"", "", 398, "Tanken", "Tanken"},   // a default category proposes its name
        {"", "Aral", 398, "Tanken", "Aral"}, // its own note wins
        {"Sprit", "", 398, "Sprit", ""},     // renamed: no proposal from the id
        {"Sprit", "Aral", 0, "Sprit", "Aral"}, {"", "", 0, "", ""},
    };
    // In each case the name, note and text id are set, and the case gives the name and note that
    // must be shown.
    for (const Case& c : cases) {
        CGruppen category;
        category.m_name = c.name;
        category.m_defaultNote = c.note;
        category.m_nameTextId = c.textId;
        EXPECT_EQ(category.GetDisplayName(), c.shownName) << c.name << "/" << c.note;
        EXPECT_EQ(category.GetDisplayNote(), c.shownNote) << c.name << "/" << c.note;
    }
}

TEST_F(BookTest, FirstRunRecordsInOrder)
{
    ASSERT_TRUE(IsBookEmpty());
    ASSERT_TRUE(CreateFirstRunRecords(Language::English));
    EXPECT_FALSE(IsBookEmpty());
    // The next id to be handed out is 33 once all first-run records are written.
    EXPECT_EQ(GetGlobalBase().PeekNextId(), 33u);

    // Categories 1 to 28, each sub-category under the main category added before it.
    uint32_t lastMain = 0;
    int count = 0;
    CGruppen category;
    // Next steps through the category records in file order, so each sub-category's parent can be
    // checked against the last main category seen.
    while (category.Next()) {
        ++count;
        EXPECT_EQ(category.m_id, static_cast<uint32_t>(count));
        // First-run categories store no name of their own; their shown name comes from the text
        // id.
        EXPECT_TRUE(category.m_name.empty());
        EXPECT_FALSE(category.m_hasBudget);
        if (category.m_kind == CategoryKind::Sub) {
            EXPECT_EQ(category.m_parent, lastMain) << category.m_nameTextId;
        } else {
            EXPECT_EQ(category.m_parent, 0u);
            lastMain = category.m_id;
        }
    }
    EXPECT_EQ(count, 28);

    // In another language the bank account takes symbol 5 instead of 9.
    CKonto bank;
    ASSERT_TRUE(bank.Read(30));
    EXPECT_EQ(bank.m_nameTextId, 388);
    EXPECT_EQ(bank.m_symbol, 5);
    CPerson me;
    ASSERT_TRUE(me.Read(32));
    EXPECT_EQ(me.GetDisplayName(), "Ich");
    EXPECT_EQ(me.m_symbol, 0);
}
