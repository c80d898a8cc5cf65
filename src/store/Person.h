#pragma once

#include "store/VarData.h"

#include <cstdint>
#include <string>

// A person a booking is filed under. Type code 19. Fields in serialization order.
class CPerson : public CVarData
{
public:
    static constexpr int TypeCode = 19;

    CPerson();

    void Init() override;
    void Serialize(CVarBuffer& buffer) override;

    // The stored name, or the string-table text of m_nameTextId while the name is empty.
    std::string GetDisplayName() const;

    std::string m_name;
    int32_t m_symbol = -1;    // -1 = none
    int32_t m_nameTextId = 0; // 0 = none
};
