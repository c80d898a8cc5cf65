#pragma once

#include <string>

class CBankingKonto;

// Where a bank PIN that the user asks to keep is stored: the desktop's secret store
// (Secret Service, e.g. GNOME Keyring or KWallet), keyed by bank code and user id. The
// book itself never holds a PIN. Without a reachable secret service nothing is stored and
// the PIN is asked for at every run.
class PinStore
{
public:
    virtual ~PinStore() = default;
    // Whether a secret service answers on the session bus.
    virtual bool isAvailable() = 0;
    // Stores (or replaces) the PIN; false with a reason in error.
    virtual bool store(const std::string& bankCode, const std::string& userId, const std::string& pin,
                       std::string& error) = 0;
    // The kept PIN; false when none is kept or the service cannot be reached.
    virtual bool lookup(const std::string& bankCode, const std::string& userId, std::string& pin) = 0;
    virtual bool remove(const std::string& bankCode, const std::string& userId) = 0;
};

// The process's PIN store: the Secret Service through libsecret unless a test installed
// another (nullptr restores the default). Not owned.
PinStore& GetPinStore();
void SetPinStore(PinStore* store);

// Brings an HBCI account's PIN into the current form: a PIN found scrambled in the record
// is moved into the secret store and removed from the record's entries; when it cannot be
// stored there it is still removed from the record and kept for this run only (so the
// user is asked next time). Answers whether the account changed (the caller writes it).
bool MovePinOutOfRecord(CBankingKonto& account);

// The PIN for the coming run: a PIN typed in for this run, or else the kept one (which is
// then put into the account's typed-in PIN for the run). False when neither exists with at
// least 5 characters: the PIN must be asked.
bool FindPinForRun(CBankingKonto& account);

// Whether a PIN is kept for the HBCI account (by its bank code and user id).
bool HasKeptPin(const CBankingKonto& account);
// Removes the account's kept PIN from the secret store (the account dialog's "forget");
// false when none was kept or the store could not be reached. The next fetch asks.
bool ForgetKeptPin(const CBankingKonto& account);
