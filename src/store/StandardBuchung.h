#pragma once

#include "store/VarData.h"

#include <cstdint>
#include <string>

// A standard booking: a stored template that fills the booking entry with one choice.
// Type code 20. Fields in serialization order.
class CStandardBuchung : public CVarData
{
public:
    static constexpr int TypeCode = 20;

    CStandardBuchung();

    void Init() override;
    void Serialize(CVarBuffer& buffer) override;

    std::string m_note;
    int32_t m_kind = 0; // 1 income, 2 expense, 3 transfer
    uint32_t m_account = 0;
    uint32_t m_targetAccount = 0; // 0 unless kind 3
    uint32_t m_category = 0;
    uint32_t m_person = 0;
    int32_t m_amount = 0; // cents; 0 = none
};
