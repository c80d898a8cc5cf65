#pragma once

#include <string>
#include <vector>

class CHbciProtocolLog;
class CHbciSegmentList;
class CHbciVariables;

// Statements in camt form over FinTS: what the bank's parameter data offer (HICAZS, and the
// account's own list of jobs in HIUPD), the request HKCAZ version 1 and its reply HICAZ.
// German banks deliver booked turnovers this way since late 2025, many of them no longer as
// MT940. Everything here reads or writes wire bytes; the XML documents are handed on as
// they came.

// The formats this program reads, in the order it asks for them.
inline constexpr const char* CamtFormatsRead[] = {"camt.052.001.08", "camt.052.001.02"};

// What one reply's parameter data say about camt statements for one account.
struct CamtParameters
{
    bool known = false; // the reply carried the bank's parameter data (HIBPA)
    int version = 0;    // the HKCAZ version to use (1); 0 = the bank offers none for the account
    // The bank's own descriptors of the formats read here, in the order of CamtFormatsRead.
    std::vector<std::string> formats;
    std::string iban; // the account's IBAN as the user parameter data name it; "" when not
};

// Reads HICAZS and the account's HIUPD (found by its account number, leading zeros
// ignored). The bank offers HKCAZ for the account when its parameter data hold HICAZS of
// version 1 with at least one format read here, and the account's HIUPD, when it lists
// jobs at all, lists HKCAZ.
void ReadCamtParameters(const CHbciSegmentList& segments, const std::string& accountNumber, CamtParameters& params);

// The HKCAZ template (number 3, version 1) for the store's "ktiiban", "ktibic",
// "kontonummer", "localblz", "camtformat0".."camtformat<n-1>", "umsatzvon", "umsatzbis"
// and "aufsetzpunkt": the account as international account, the formats, all accounts
// "N", the dates and the continuation point; empty trailing elements are left out.
std::string CamtStatementTemplate(const CHbciVariables& vars, int formatCount);

// The documents of one HICAZ.
struct CamtReplyData
{
    std::vector<std::string> booked;  // camt.052 documents of booked turnovers
    std::vector<std::string> pending; // a document of turnovers not booked yet (usually one)
};

// EvaluateReply plus the HKCAZ part (the job's segment number in "hkcaz"): the
// continuation point of a 3040 message into "aufsetzpunkt" and the documents of the HICAZ
// that answers the job. False only for an unusable reply; the bank's errors show in
// "hirmg" (and then no documents are taken).
bool EvaluateCamtReply(const std::string& reply, CHbciVariables& vars, CamtReplyData& data,
                       CHbciProtocolLog* log = nullptr);
