#pragma once

#include "banking/fints/TanSupport.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

// Carries the questions of strong authentication from the banking run's worker thread to
// the window thread and the answers back. The worker blocks in chooseTanMethod() and
// askTan() until the window has answered or the run is cancelled; a decoupled approval
// only leaves its state here for the window to show (the worker goes on polling the bank).
// The TAN passes through once and is wiped as soon as the worker has taken it.
class TanExchange : public TanHandler
{
public:
    enum class Question
    {
        None,
        ChooseMethod,
        Tan,
    };

    // cancel: the run's cancel flag; a set flag makes a waiting worker give up.
    explicit TanExchange(const std::atomic<bool>& cancel) : m_cancel(cancel) {}

    // Worker side.
    int chooseTanMethod(const std::vector<TanMethod>& methods) override;
    bool askTan(const TanChallenge& challenge, std::string& tan) override;
    void approvalPending(const TanChallenge& challenge, int secondsLeft) override;
    void approvalEnded() override;

    // Window side: the open question (None when there is none) and its data.
    Question pendingQuestion() const;
    std::vector<TanMethod> methods() const;
    TanChallenge challenge() const;
    // The seconds left of a decoupled approval, -1 while none is awaited.
    int approvalSecondsLeft() const;
    // Answers the open question: the chosen code (0 = the bank's first), or the TAN
    // (empty = cancelled).
    void answerMethod(int code);
    void answerTan(const std::string& tan);

private:
    bool waitForAnswer(std::unique_lock<std::mutex>& lock);

    const std::atomic<bool>& m_cancel;
    mutable std::mutex m_mutex;
    std::condition_variable m_answered;
    Question m_question = Question::None;
    bool m_hasAnswer = false;
    std::vector<TanMethod> m_methods;
    TanChallenge m_challenge;
    int m_method = 0;
    std::string m_tan;
    int m_secondsLeft = -1;
};
