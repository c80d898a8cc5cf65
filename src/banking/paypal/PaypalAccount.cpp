/*
 * Moves a PayPal account's settings between the account record and the dialog's input, and keeps
 * the API password and signature out of the record. Reading goes through FindCredentials, which
 * may empty older secret fields of the record. Applying writes the record and hands the secrets to
 * KeepCredentials, under the store keys that FindCredentials reads back.
 */
#include "banking/paypal/PaypalAccount.h"

#include "banking/paypal/PaypalNvp.h"

PaypalAccountInput ReadPaypalAccountInput(CBankingKonto& account, bool& changed)
{
    PaypalAccountInput in;
    in.name = account.m_name;
    in.symbol = account.m_symbol;
    in.fromFiles = account.m_paypalFromFiles != 0;
    in.email = account.m_paypalEmail;
    in.fetchFrom = account.m_fetchFrom;
    in.sandbox = account.m_paypalSandbox != 0;
    PaypalNvp::Credentials credentials;
    PaypalNvp::FindCredentials(account, credentials, changed);
    in.user = credentials.user;
    in.password = credentials.password;
    in.signature = credentials.signature;
    return in;
}

int CheckPaypalAccountInput(const PaypalAccountInput& input, bool secretsKept)
{
    if (input.name.empty())
        return 29082;
    // A file-based account needs no online fields, so the checks stop after the name.
    if (input.fromFiles)
        return 0;
    if (input.email.empty())
        return 29083;
    if (input.user.empty())
        return 29131;
    if (secretsKept && input.password.empty())
        return 29132;
    if (secretsKept && input.signature.empty())
        return 29133;
    return 0;
}

bool ApplyPaypalAccountInput(CBankingKonto& account, const PaypalAccountInput& input, bool secretsKept,
                             std::string& error)
{
    account.m_kind = BankKind::Paypal;
    account.m_name = input.name;
    account.m_symbol = input.symbol;
    account.m_paypalFromFiles = input.fromFiles ? 1 : 0;
    account.m_paypalEmail = input.email;
    account.m_paypalSandbox = input.sandbox ? 1 : 0;
    // The date is reset only when the user picked another date or left it empty. An unchanged date
    // keeps the time where the last fetch stopped.
    if (!(input.fetchFrom == account.m_fetchFrom) || !input.fetchFrom.isSet()) {
        account.m_fetchFrom = input.fetchFrom.isSet() ? input.fetchFrom : Date::today();
        account.m_fetchFromTime = Time{0, 0};
    }
    // Whatever an older book kept scrambled in the record leaves it now.
    account.m_paypalPassword.clear();
    account.m_paypalSignature.clear();
    // The clearing above comes before this return, so a file account also loses the secrets of an
    // older book. Its API user field is left as it was.
    if (input.fromFiles)
        return true;
    account.m_paypalUser = input.user;
    if (!secretsKept || input.password.empty() || input.signature.empty())
        return true;
    if (!PaypalNvp::KeepCredentials({input.user, input.password, input.signature}, input.email, error))
        return false;
    // The store now holds the user under the e-mail, which is where FindCredentials looks when the
    // record's user is empty.
    account.m_paypalUser.clear();
    return true;
}
