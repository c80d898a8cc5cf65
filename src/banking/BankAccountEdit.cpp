/*
 * Moves an HBCI account's fields between the account record, its stored access parameters (a
 * CHbciKonto loaded and saved through TurnoverStore) and the dialog's input struct.
 * ReadHbciAccountInput fills the dialog, CheckHbciAccountInput validates it before OK, and
 * ApplyHbciAccountInput writes it back, saves the parameters and handles the PIN.
 */
#include "banking/BankAccountEdit.h"

#include "banking/PinStore.h"
#include "banking/TurnoverStore.h"
#include "banking/fints/HbciKonto.h"

HbciAccountInput ReadHbciAccountInput(const CBankingKonto& account)
{
    HbciAccountInput input;
    input.name = account.m_name;
    input.symbol = account.m_symbol;
    CHbciKonto konto;
    // When the parameters do not load, only fetchFrom gets a default, taken from a fresh
    // CHbciKonto; the other fields keep the struct's defaults.
    if (TurnoverStore::LoadHbciParams(account, konto)) {
        input.bankCode = konto.bankCode;
        input.accountNumber = konto.accountNumber;
        input.userId = konto.userId;
        input.customerId = konto.customerId;
        input.url = konto.url;
        input.hbciVersion = konto.hbciVersion;
        input.fetchFrom = konto.fetchFrom;
    } else {
        input.fetchFrom = CHbciKonto().fetchFrom;
    }
    // The account's own fetch-from date, when set, wins over the parameters'.
    if (account.m_fetchFrom.isSet())
        input.fetchFrom = account.m_fetchFrom;
    return input;
}

int CheckHbciAccountInput(const HbciAccountInput& input)
{
    if (input.name.empty())
        return 29090;
    // Only the length is checked: "1234567" fails, "12345678" passes, letters too.
    if (input.bankCode.size() != 8 || input.accountNumber.empty())
        return 29091;
    if (input.userId.empty())
        return 29092;
    if (input.url.empty())
        return 29093;
    return 0;
}

bool ApplyHbciAccountInput(CBankingKonto& account, const HbciAccountInput& input, std::string& pinError)
{
    CHbciKonto konto;
    if (!TurnoverStore::LoadHbciParams(account, konto))
        konto = CHbciKonto();
    // userId and fetchFrom are left out, so changing only them keeps the system id.
    const bool needsSync = konto.bankCode != input.bankCode || konto.accountNumber != input.accountNumber ||
                           konto.customerId != input.customerId || konto.url != input.url ||
                           konto.hbciVersion != input.hbciVersion;
    account.m_kind = BankKind::Hbci;
    account.m_name = input.name;
    account.m_symbol = input.symbol;
    account.m_fetchFrom = input.fetchFrom;
    if (needsSync) {
        konto.systemId.clear();
        konto.securityFunction = 999;
    }
    konto.bankCode = input.bankCode;
    konto.accountNumber = input.accountNumber;
    konto.userId = input.userId;
    konto.customerId = input.customerId;
    konto.url = input.url;
    konto.hbciVersion = input.hbciVersion;
    konto.fetchFrom = input.fetchFrom;
    konto.name = input.name;
    // Saved before the PIN is looked at, so a failed PIN store still leaves the parameters saved.
    TurnoverStore::SaveHbciParams(account, konto);
    if (input.pin.empty())
        return true;
    // A typed PIN goes onto the account even when it is not to be kept.
    account.m_typedPin = input.pin;
    if (!input.keepPin)
        return true;
    // Stored keyed by bank code and user id; the result is the function's answer.
    return GetPinStore().store(input.bankCode, input.userId, input.pin, pinError);
}
