/*
 * Keeps bank PINs in the desktop Secret Service through libsecret, keyed by bank code and user id,
 * behind the PinStore interface so that a test can install its own store. GetPinStore answers the
 * installed store, or else the Secret Service one. The free functions move a PIN out of an HBCI
 * account record, find the PIN for a run, and check for or forget the kept PIN. Each Secret
 * Service method first checks for a session bus address and then makes a blocking call.
 */
#include "banking/PinStore.h"

#include "banking/BankingKonto.h"
#include "banking/fints/HbciKonto.h"

#include <algorithm>
#include <cstdlib>
#include <libsecret/secret.h>

namespace {

const SecretSchema* pinSchema()
{
    // The schema is static so the pointer handed to libsecret stays valid for the whole run. Its
    // attribute list ends with a null name.
    static const SecretSchema schema = {"org.zaldero.BankPin",
                                        SECRET_SCHEMA_NONE,
                                        {{"bankcode", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {"userid", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}}};
    return &schema;
}

// The Secret Service on the session bus. No bus address means no desktop session: then
// nothing is tried, so that no bus gets started behind the user's back.
class SecretServicePinStore : public PinStore
{
public:
    bool isAvailable() override
    {
        if (!haveBus())
            return false;
        GError* error = nullptr;
        // This is a probe lookup with placeholder attributes: a match and no match both mean the
        // service answered, and only an error counts as unavailable.
        gchar* found =
            secret_password_lookup_sync(pinSchema(), nullptr, &error, "bankcode", "-", "userid", "-", nullptr);
        if (found)
            secret_password_free(found);
        if (error) {
            g_error_free(error);
            return false;
        }
        return true;
    }

    bool store(const std::string& bankCode, const std::string& userId, const std::string& pin,
               std::string& errorText) override
    {
        if (!haveBus()) {
            errorText = "no desktop session bus";
            return false;
        }
        GError* error = nullptr;
        // The label is the name the desktop's secret-store tools show for the item.
        const std::string label = "Zaldero PIN " + bankCode + " " + userId;
        const gboolean ok =
            secret_password_store_sync(pinSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(), pin.c_str(), nullptr,
                                       &error, "bankcode", bankCode.c_str(), "userid", userId.c_str(), nullptr);
        if (error) {
            errorText = error->message ? error->message : "secret service error";
            g_error_free(error);
            return false;
        }
        return ok;
    }

    bool lookup(const std::string& bankCode, const std::string& userId, std::string& pin) override
    {
        if (!haveBus())
            return false;
        GError* error = nullptr;
        gchar* found = secret_password_lookup_sync(pinSchema(), nullptr, &error, "bankcode", bankCode.c_str(), "userid",
                                                   userId.c_str(), nullptr);
        // The error is only freed, so an unreachable service reports no PIN, the same as when none
        // is kept.
        if (error)
            g_error_free(error);
        if (!found)
            return false;
        pin = found;
        secret_password_free(found);
        return true;
    }

    bool remove(const std::string& bankCode, const std::string& userId) override
    {
        if (!haveBus())
            return false;
        GError* error = nullptr;
        // ok is also false when no item matched, so remove reports false for a PIN that was never
        // kept.
        const gboolean ok = secret_password_clear_sync(pinSchema(), nullptr, &error, "bankcode", bankCode.c_str(),
                                                       "userid", userId.c_str(), nullptr);
        if (error) {
            g_error_free(error);
            return false;
        }
        return ok;
    }

private:
    static bool haveBus()
    {
        // An unset address and an empty one both mean there is no session bus.
        const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        return address && *address;
    }
};

// The store a test installed, not owned by this code; null selects the Secret Service store.
PinStore* g_installed = nullptr;

} // namespace

PinStore& GetPinStore()
{
    // Created on the first call and kept until the process ends.
    static SecretServicePinStore secretService;
    return g_installed ? *g_installed : secretService;
}

void SetPinStore(PinStore* store)
{
    g_installed = store;
}

bool MovePinOutOfRecord(CBankingKonto& account)
{
    // Only HBCI records that have a scrambled-PIN entry qualify, and an empty entry means there is
    // nothing to move.
    if (account.m_kind != BankKind::Hbci || account.m_hbciParams.size() <= CHbciKonto::ScrambledPin)
        return false;
    std::string& scrambled = account.m_hbciParams[CHbciKonto::ScrambledPin];
    if (scrambled.empty())
        return false;
    const std::string pin = CHbciKonto::UnscramblePin(scrambled);
    std::string error;
    if (!GetPinStore().store(account.m_hbciParams[CHbciKonto::BankCode], account.m_hbciParams[CHbciKonto::UserId], pin,
                             error))
        account.m_typedPin = pin;
    // The entry is cleared in either case, so the record no longer holds the PIN; the true result
    // tells the caller to write it.
    scrambled.clear();
    return true;
}

bool FindPinForRun(CBankingKonto& account)
{
    // A typed-in PIN of at least 5 characters wins. A shorter one is passed over and the store is
    // asked instead.
    if (account.m_typedPin.size() >= 5)
        return true;
    // Without a user id entry there is no key to look up.
    if (account.m_hbciParams.size() <= CHbciKonto::UserId)
        return false;
    std::string pin;
    if (!GetPinStore().lookup(account.m_hbciParams[CHbciKonto::BankCode], account.m_hbciParams[CHbciKonto::UserId],
                              pin) ||
        pin.size() < 5)
        return false;
    account.m_typedPin = pin;
    return true;
}

bool HasKeptPin(const CBankingKonto& account)
{
    if (account.m_kind != BankKind::Hbci || account.m_hbciParams.size() <= CHbciKonto::UserId)
        return false;
    std::string pin;
    const bool kept = GetPinStore().lookup(account.m_hbciParams[CHbciKonto::BankCode],
                                           account.m_hbciParams[CHbciKonto::UserId], pin);
    // Only presence is wanted, so the looked-up characters are overwritten with zeros before the
    // string goes out of scope.
    std::fill(pin.begin(), pin.end(), '\0');
    return kept;
}

bool ForgetKeptPin(const CBankingKonto& account)
{
    // This check also gives false for non-HBCI accounts and for an unreachable store, since
    // HasKeptPin returns false for those.
    if (!HasKeptPin(account))
        return false;
    return GetPinStore().remove(account.m_hbciParams[CHbciKonto::BankCode], account.m_hbciParams[CHbciKonto::UserId]);
}
