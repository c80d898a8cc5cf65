#pragma once

#include "store/VarData.h"

#include <string>

// The record classes of generations 2 and 3, in the record file "kelvor.vdt" of the old
// "daten" folder (same block format as this book's). Read only by the transfer of earlier
// data; writing them is for tests, which build old books from these layouts. Every object
// names the old store it lives in.

class OldRecord : public CVarData
{
public:
    OldRecord(int typeCode, CVarBase* store) : CVarData(typeCode), m_store(store) {}
    CVarBase* GetBase() const override { return m_store; }

private:
    CVarBase* m_store;
};

// A booking or standing order (type code 5).
class CBuchung2 : public OldRecord
{
public:
    static constexpr int TypeCode = 5;
    explicit CBuchung2(CVarBase* store) : OldRecord(TypeCode, store) { Init(); }
    void Init() override;
    void Serialize(CVarBuffer& buffer) override;

    Date m_date;
    Date m_secondDate;
    std::string m_note;
    int32_t m_kind = 0; // 0 income, 1 expense, 2 transfer
    int32_t m_account = 0;
    int32_t m_targetAccount = 0;
    int32_t m_category = 0;
    int32_t m_person = 0;
    int32_t m_amount = 0;
    int m_flags[8] = {}; // bit 0 standing order, bit 1 no completion
    Date m_nextDue;
    Date m_endDate;
    int32_t m_interval = 1; // months
};

// A bank account (type code 6).
class CKonto2 : public OldRecord
{
public:
    static constexpr int TypeCode = 6;
    explicit CKonto2(CVarBase* store) : OldRecord(TypeCode, store) { Init(); }
    void Init() override;
    void Serialize(CVarBuffer& buffer) override;

    std::string m_bankCode;
    std::string m_accountNumber;
    std::string m_unused3;
    std::string m_unused4;
    std::string m_userId;
    std::string m_url;
    int32_t m_hbciVersion = 220;
    Date m_requestFrom;
    int32_t m_balance = 0;
    Date m_unusedDate;
    Date m_fetchFrom;
    int m_flags[8] = {};
    std::string m_customerId;
    std::string m_pin;
    std::string m_systemId;
    int32_t m_versions[5] = {};
    std::string m_name;
};

// A turnover (type code 7).
class CUmsatz2 : public OldRecord
{
public:
    static constexpr int TypeCode = 7;
    explicit CUmsatz2(CVarBase* store) : OldRecord(TypeCode, store) { Init(); }
    void Init() override;
    void Serialize(CVarBuffer& buffer) override;

    int32_t m_bankAccount = 0;
    Date m_date;
    int32_t m_transactionCode = 0;
    std::string m_postingText;
    int32_t m_amount = 0;
    std::string m_unused6;
    std::string m_unused7;
    std::string m_counterName;
    std::string m_purpose;
    std::string m_currency;
    int m_flags[8] = {}; // bit 1 booked
    int32_t m_category = 0;
};

// A recognition rule (type code 8).
class CRegel2 : public OldRecord
{
public:
    static constexpr int TypeCode = 8;
    explicit CRegel2(CVarBase* store) : OldRecord(TypeCode, store) { Init(); }
    void Init() override;
    void Serialize(CVarBuffer& buffer) override;

    std::string m_name;
    int32_t m_unused2 = 0;
    int32_t m_bankAccount = 0;
    int32_t m_scope = 0;
    int m_flags[8] = {};
    int32_t m_amount = 0;
    int32_t m_parameter1 = 0;
    int32_t m_parameter2 = 0;
    std::string m_purpose;
    std::string m_exclusion;
    std::string m_counter;
    int32_t m_account = 0;
    int32_t m_category = 0;
    int32_t m_person = 0;
    int32_t m_transferAccount = 0;
    std::string m_note;
};
