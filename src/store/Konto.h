#pragma once

#include "store/VarData.h"

#include <cstdint>
#include <string>

// An account (cash, bank, credit card ...). Type code 18. Fields in serialization order.
// The default accounts keep an empty name and a string-table id, so that their names
// follow the program language until the user renames them.
class CKonto : public CVarData
{
public:
    static constexpr int TypeCode = 18;

    CKonto();

    void Init() override;
    void Serialize(CVarBuffer& buffer) override;

    // The stored name, or the string-table text of m_nameTextId while the name is empty.
    std::string GetDisplayName() const;

    int32_t m_symbol = -1; // index into the symbol strip; -1 = none
    std::string m_name;
    int32_t m_openingBalance = 0; // cents, "Anfangssaldo des Konto"
    int32_t m_nameTextId = 0;     // 0 = none
};
