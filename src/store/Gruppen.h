#pragma once

#include "store/VarData.h"

#include <array>
#include <cstdint>
#include <string>

// Category kinds. Main categories are income, expense or transfer; sub-categories are
// stored with kind 4 and take their parent's kind.
namespace CategoryKind {
constexpr int None = 0;
constexpr int Income = 1;
constexpr int Expense = 2;
constexpr int Transfer = 3;
constexpr int Sub = 4;
} // namespace CategoryKind

// A category ("Rubrik") of the two-level tree. Type code 15. Fields in serialization
// order. Default categories keep an empty name and a string-table id, so that their
// names (and default notes) follow the program language.
class CGruppen : public CVarData
{
public:
    static constexpr int TypeCode = 15;

    CGruppen();

    void Init() override;
    void Serialize(CVarBuffer& buffer) override;

    // The name, or the string-table text of m_nameTextId while the name is empty.
    std::string GetDisplayName() const;
    // The default note; a default category that still has no name and no note of its
    // own proposes its name text.
    std::string GetDisplayNote() const;

    uint32_t m_parent = 0; // id of the main category; 0 for a main category
    int32_t m_kind = CategoryKind::None;
    int32_t m_symbol = -1;                          // -1 = none
    std::string m_name;                             // "Bezeichnung"
    std::string m_defaultNote;                      // "Standardnotiz für diese Rubrik"
    std::array<int32_t, 12> m_budgets{};            // cents, January to December
    int m_hasBudget = 0;                            // flag bit 0: "Budget festlegen"
    int m_reservedFlags[7] = {0, 0, 0, 0, 0, 0, 0}; // flag bits 1 to 7, kept when rewriting
    int32_t m_nameTextId = 0;                       // 0 = none
};
