#pragma once

#include "store/VarData.h"

#include <cstdint>
#include <string>

// A foreign currency with its rate: how many units of it make one unit of the main
// currency, times 10000 (10000 = 1,0000). Type code 17. Fields in serialization order.
class CWaehrung : public CVarData
{
public:
    static constexpr int TypeCode = 17;
    static constexpr int32_t UnitRate = 10000;

    CWaehrung();

    void Init() override;
    void Serialize(CVarBuffer& buffer) override;

    std::string m_code; // "USD"
    int32_t m_rate = UnitRate;
};

// Converting with a rate: ConvertAmount in base/Amount.h.
