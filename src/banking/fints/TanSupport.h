#pragma once

#include <string>
#include <vector>

class CHbciSegmentList;

// Strong customer authentication in the PIN/TAN procedure: what the bank says about its
// two-step TAN methods (HITANS, the allowed methods of message 3920, the jobs that need a
// TAN in HIPINS), the challenge of a reply (HITAN) and the HKTAN segments that carry the
// process steps. Everything here reads or writes wire bytes; nothing talks to the user.

// One two-step TAN method of the bank's parameter data.
struct TanMethod
{
    int code = 0; // security function 900..997
    std::string name;
    // Decoupled approval (the user confirms in the bank's app): the bank's limits for
    // asking whether the approval has come. 0 where the bank gives none.
    bool decoupled = false;
    int maxPolls = 0;
    int firstWaitSeconds = 0;
    int nextWaitSeconds = 0;
};

// What one dialog learnt about strong authentication.
struct TanParameters
{
    int hktanVersion = 0;           // highest HKTAN version offered among 6 and 7; 0 = none
    std::vector<TanMethod> methods; // as HITANS lists them
    std::vector<int> allowed;       // the methods message 3920 allows this user
    // HIPINS: segment codes and whether a job of that kind needs a TAN.
    std::vector<std::pair<std::string, bool>> jobs;
    bool knowsJobs = false;

    // A job of this kind needs HKTAN: as HIPINS says, or when the bank did not say.
    bool jobNeedsTan(const std::string& segmentCode) const;
    const TanMethod* method(int code) const;
    // The methods the user may choose: those allowed by 3920 (all listed ones when the bank
    // sent no 3920), in the bank's order.
    std::vector<TanMethod> choosable() const;
};

// Takes what a reply says (HITANS of version 6 and 7, HIPINS, 3920) into the parameters;
// what the reply does not mention stays.
void ReadTanParameters(const CHbciSegmentList& segments, TanParameters& params);

// The challenge of a reply.
struct TanChallenge
{
    std::string reference; // the order reference the TAN or the approval belongs to
    std::string text;      // the bank's text; may hold the few formatting tags FinTS allows
    std::string imageMime; // a picture to show (a photo TAN) when the bank sent one
    std::string image;
    bool decoupled = false; // 3955: approve in the app, no TAN to type
};

// The HITAN of a reply that asks for authentication: 0030 (a TAN) or 3955 (decoupled
// approval). False when the reply asks for none (3076, an HITAN with the reference
// "noref", or no HITAN at all).
bool ReadTanChallenge(const CHbciSegmentList& segments, TanChallenge& challenge);

// Whether a reply's messages contain the code (HIRMG and HIRMS, every data element).
bool ReplyHasCode(const CHbciSegmentList& segments, int code);

// The challenge text with only the formatting FinTS allows in it (<b>, <i>, <u>, <ul>,
// <ol>, <li>, <p>, <br>, no attributes) kept as HTML tags; everything else, tags that
// look like these but carry attributes included, is escaped to show as plain text.
std::string ChallengeHtml(const std::string& text);
// The same text for a terminal: tags dropped, line breaks and list items as new lines,
// character references of <, >, & and " undone.
std::string ChallengePlainText(const std::string& text);

// HKTAN segments (FinTS 3.0, version 6 or 7): process 4 announces that the job of the
// given segment code in the same message is to be authenticated; process 2 sends the TAN
// (which goes into HNSHA) for an order reference; process S asks whether a decoupled
// approval has come (version 7 only).
std::string HktanProcess4(int number, int version, const std::string& segmentCode);
std::string HktanProcess2(int number, int version, const std::string& reference);
std::string HktanStatus(int number, const std::string& reference);

// The user's side of strong authentication, called on the thread that runs the dialog
// (the banking run's worker). An implementation may block until the user has answered.
class TanHandler
{
public:
    virtual ~TanHandler() = default;
    // The bank allows several methods and the account uses none of them: the chosen code,
    // or 0 to take the bank's first. Asked once; the account keeps the choice.
    virtual int chooseTanMethod(const std::vector<TanMethod>& methods) = 0;
    // The TAN for a challenge; false when the user gave none (cancelled).
    virtual bool askTan(const TanChallenge& challenge, std::string& tan) = 0;
    // A decoupled approval is awaited: called about once a second with the seconds left
    // before the program gives up; approvalEnded() follows once the waiting is over.
    virtual void approvalPending(const TanChallenge& challenge, int secondsLeft) = 0;
    virtual void approvalEnded() {}
};
