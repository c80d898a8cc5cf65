/*
 * Passes authentication questions from the worker to the window under one mutex. A worker call
 * stores the question and its data, then blocks in waitForAnswer. The window polls pendingQuestion
 * and the data, and answerMethod or answerTan stores the answer and wakes the worker. A decoupled
 * approval only updates m_challenge and m_secondsLeft.
 */
#include "banking/TanExchange.h"

#include <algorithm>
#include <chrono>

bool TanExchange::waitForAnswer(std::unique_lock<std::mutex>& lock)
{
    // The cancel flag is a plain atomic that nobody signals, so it is looked at regularly.
    while (!m_hasAnswer && !m_cancel.load())
        m_answered.wait_for(lock, std::chrono::milliseconds(100));
    // The question returns to None before the worker goes on, so an answer arriving after a cancel
    // finds no matching question and is dropped.
    const bool answered = m_hasAnswer;
    m_question = Question::None;
    m_hasAnswer = false;
    return answered && !m_cancel.load();
}

int TanExchange::chooseTanMethod(const std::vector<TanMethod>& methods)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_methods = methods;
    m_method = 0;
    m_question = Question::ChooseMethod;
    return waitForAnswer(lock) ? m_method : 0;
}

bool TanExchange::askTan(const TanChallenge& challenge, std::string& tan)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_challenge = challenge;
    m_question = Question::Tan;
    const bool answered = waitForAnswer(lock);
    if (answered)
        tan = m_tan;
    // The stored TAN is overwritten before clearing, whether or not the wait succeeded; an empty
    // TAN counts as cancelled.
    std::fill(m_tan.begin(), m_tan.end(), '\0');
    m_tan.clear();
    return answered && !tan.empty();
}

void TanExchange::approvalPending(const TanChallenge& challenge, int secondsLeft)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_challenge = challenge;
    // Negative values are raised to 0, keeping -1 for no approval awaited.
    m_secondsLeft = std::max(0, secondsLeft);
}

void TanExchange::approvalEnded()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_secondsLeft = -1;
}

TanExchange::Question TanExchange::pendingQuestion() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Once an answer is stored the window sees None, even before the worker has woken, so it does
    // not ask the same question twice.
    return m_hasAnswer ? Question::None : m_question;
}

std::vector<TanMethod> TanExchange::methods() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_methods;
}

TanChallenge TanExchange::challenge() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_challenge;
}

int TanExchange::approvalSecondsLeft() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_secondsLeft;
}

void TanExchange::answerMethod(int code)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_question != Question::ChooseMethod)
            return;
        m_method = code;
        m_hasAnswer = true;
    }
    m_answered.notify_all();
}

void TanExchange::answerTan(const std::string& tan)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_question != Question::Tan)
            return;
        m_tan = tan;
        m_hasAnswer = true;
    }
    m_answered.notify_all();
}
