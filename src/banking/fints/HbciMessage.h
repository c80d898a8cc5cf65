#pragma once

#include "banking/fints/HbciSegment.h"
#include "banking/fints/HbciVariables.h"

#include <string>
#include <vector>

class CHbciProtocolLog;

// The FinTS 3.0 / HBCI 2.2 PIN/TAN message layer: the segment templates (the wire
// format), their expansion with escaping, the signed inner message and its envelope,
// the extraction of a reply's payload and the evaluation of replies into variables.
// Everything is bytes in the bank's code page; nothing is converted.
namespace HbciTemplates {
// printf formats filled by the builders.
inline constexpr const char* Header = "HNHBK:1:3+%012d+%d+%s+%d'";
inline constexpr const char* End = "HNHBS:%d:1+%d'";
inline constexpr const char* CryptHead220 = "HNVSK:998:2+998+1+1::%s+1:%s:%s+2:2:13:@8@";
inline constexpr const char* CryptHead300 = "HNVSK:998:3+PIN:%d+998+1+1::%s+1:%s:%s+2:2:13:@8@";
inline constexpr const char* CryptTail = ":5:1+280:%s:%s:V:0:0+0'";
inline constexpr const char* CryptData = "HNVSD:999:1+@%d@";
inline constexpr const char* SignatureEnd220 = "HNSHA:%d:1+1++<pin>'";
inline constexpr const char* SignatureEnd300 = "HNSHA:%d:2+1++<pin>'";
// With a TAN of the two-step procedure beside the PIN.
inline constexpr const char* SignatureEnd300Tan = "HNSHA:%d:2+1++<pin>:<tan>'";
// Templates expanded with variables.
inline constexpr const char* SignatureHead220 =
    "HNSHK:2:3+<itan>+1+1+1+1::<kundensystemid>+<signaturid>+1:<datum>:<uhrzeit>+1:999:1+6:10:16+280:<bankleitzahl>:"
    "<benutzerkennung>:S:0:0'";
inline constexpr const char* SignatureHead300 =
    "HNSHK:2:4+PIN:<sicherheitsverfahren>+<itan>+1+1+1+1::<kundensystemid>+<signaturid>+1:<datum>:<uhrzeit>+1:999:1+"
    "6:10:16+280:<bankleitzahl>:<benutzerkennung>:S:0:0'";
inline constexpr const char* Identification = "HKIDN:3:2+280:<bankleitzahl>+<kundenid>+<kundensystemid>+1'";
// The product name is a variable so that a registered product id can be sent instead.
inline constexpr const char* Preparation220 = "HKVVB:4:2+<hibpa>+<hiupa>+0+<produktname>+<apiversion>'";
inline constexpr const char* Preparation300 = "HKVVB:4:3+<hibpa>+<hiupa>+0+<produktname>+<apiversion>'";
inline constexpr const char* Sync220 = "HKSYN:5:2+0'";
inline constexpr const char* Sync300 = "HKSYN:5:3+0'";
inline constexpr const char* DialogEnd = "HKEND:3:1+<dialogid>'";

// The HKSAL template of a segment version; "" outside 4..7 (no balance job).
std::string Balance(int version);
// The HKKAZ template of the version in "hikazs", completed by "umsatzvon", "umsatzbis"
// and "aufsetzpunkt".
std::string Statement(const CHbciVariables& vars);
} // namespace HbciTemplates

// The client's own result messages (codes above 10000).
namespace HbciLocalError {
inline constexpr const char* BuildSync = "10001,Fehler beim Erstellen der Synchronisations-Nachricht.";
inline constexpr const char* BuildBalance = "10001,Fehler beim Erstellen der Saldo-Nachricht.";
inline constexpr const char* BuildStatement = "10001,Fehler beim Erstellen der Umsatzanfrage-Nachricht.";
inline constexpr const char* Internet = "10002,Fehler beim Zugriff auf das Internet (winhttp).";
inline constexpr const char* Connect = "10003,Es konnte keine Verbindung zum Bankrechner hergestellt werden. Bitte "
                                       "pr\xFC"
                                       "fen Sie Ihre Internetverbindung.";
inline constexpr const char* Send = "10004,Fehler beim \xDC"
                                    "bermitteln der Nachricht an den Bankrechner. Vorgang wird abgebrochen.";
inline constexpr const char* Evaluate = "10005,Fehler beim Auswerten der Antwortnachricht, eventuell sind Fehler bei "
                                        "der \xDC"
                                        "bertragung aufgetreten. Vorgang wird abgebrochen.";
// Strong authentication that could not be given: no TAN typed in, or the approval in the
// bank's app did not come in time.
inline constexpr const char* NoTan = "10006,Keine TAN eingegeben. Vorgang wird abgebrochen.";
// The bank's certificate or host name could not be verified, so nothing was sent.
inline constexpr const char* Certificate = "10008,Das Zertifikat des Bankrechners konnte nicht gepr\xFC"
                                           "ft werden. Es wurde keine Verbindung aufgebaut.";
inline constexpr const char* ApprovalTimeout = "10007,Die Freigabe ist nicht rechtzeitig erfolgt. Vorgang wird "
                                               "abgebrochen.";
} // namespace HbciLocalError

// The escaped wire form of a text value.
std::string HbciEscape(const std::string& text);

// Appends the expansion of a template. A variable the store does not hold shows
// "Variable nicht gefunden:\n<name>" through the message sink and fails.
bool ExpandTemplate(const std::string& tmpl, const CHbciVariables& vars, std::string& out);

// HNSHK + jobs + HNSHA expanded, wrapped by BuildEnvelope; sets "segmentnr". A non-empty
// "tan" (FinTS 3.0) goes into HNSHA beside the PIN and is masked in the log like it.
bool BuildSignedMessage(const std::vector<std::string>& jobs, CHbciVariables& vars, std::string& out,
                        CHbciProtocolLog* log = nullptr);

// HNHBK, HNVSK, HNVSD and HNHBS around the signed inner message; the message goes to
// the log with the PIN masked.
bool BuildEnvelope(const std::string& inner, const CHbciVariables& vars, std::string& out,
                   CHbciProtocolLog* log = nullptr);

// Sets "dialogid" and answers the inner payload; false for a reply of unusable form.
bool ExtractPayload(const std::string& reply, CHbciVariables& vars, std::string& payload);

// Payload, log, segments, result messages into "hirmg", "hirms%d", "newitan" ...
// False when the reply is unusable or its payload has no HIRMG.
bool EvaluateReply(const std::string& reply, CHbciVariables& vars, CHbciSegmentList& segments,
                   CHbciProtocolLog* log = nullptr);
bool EvaluateSyncReply(const std::string& reply, CHbciVariables& vars, CHbciProtocolLog* log = nullptr);
bool EvaluateBalanceReply(const std::string& reply, CHbciVariables& vars, CHbciProtocolLog* log = nullptr);
bool EvaluateStatementReply(const std::string& reply, CHbciVariables& vars, CHbciProtocolLog* log = nullptr);

// A FinTS amount with its credit/debit mark into signed cents. Fails for a mark other
// than C/c/D/d, more than two decimals, no digits at all, or a value beyond 32 bits.
bool ParseSignedAmount(const std::string& mark, const std::string& amount, int& cents);

// The code of a result message ("9050,text" -> 9050).
int ResultCode(const std::string& message);
