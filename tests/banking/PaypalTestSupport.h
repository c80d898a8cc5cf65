#pragma once

// The local PayPal server of the tests (mockpaypal.py, HTTPS on 127.0.0.1 with the mock bank's
// certificate) and a secret store in memory, shared by the core and the widget tests. Needs
// FintsTestSupport.h (or its .cpp) first.

#include "banking/PinStore.h"

#include <csignal>
#include <cstdlib>
#include <map>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// Serves one scenario ("ok", "denied", "slow") until destroyed.
class MockPaypal
{
public:
    explicit MockPaypal(const std::string& scenario)
    {
        if (MockBank::caFile().empty())
            return;
        int out[2];
        if (pipe(out) != 0)
            return;
        const std::string script = std::string(ZALDERO_TEST_DATA) + "/../banking/mockpaypal/mockpaypal.py";
        m_journal = m_dir.file("journal.txt");
        m_pid = fork();
        if (m_pid == 0) {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            execlp("python3", "python3", script.c_str(), "--cert", MockBank::caFile().c_str(), "--key",
                   MockBank::keyFile().c_str(), "--journal", m_journal.c_str(), "--scenario", scenario.c_str(),
                   "--timeout", "60", nullptr);
            _exit(127);
        }
        close(out[1]);
        std::string line;
        pollfd p{out[0], POLLIN, 0};
        while (line.find('\n') == std::string::npos && poll(&p, 1, 10000) > 0) {
            char buf[64];
            const ssize_t n = read(out[0], buf, sizeof buf);
            if (n <= 0)
                break;
            line.append(buf, static_cast<size_t>(n));
        }
        close(out[0]);
        if (line.rfind("PORT ", 0) == 0)
            m_port = std::atoi(line.c_str() + 5);
    }
    ~MockPaypal()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    bool isRunning() const { return m_port > 0; }
    std::string url() const { return "https://127.0.0.1:" + std::to_string(m_port) + "/nvp"; }
    std::string journal() const { return ReadFile(m_journal); }

private:
    TempDir m_dir;
    std::string m_journal;
    int m_pid = -1;
    int m_port = 0;
};

// The desktop's secret store as a map; "available = false" plays a desktop without one.
class MemorySecretStore : public PinStore
{
public:
    bool available = true;
    std::map<std::string, std::string> secrets;
    bool isAvailable() override { return available; }
    bool store(const std::string& key, const std::string& user, const std::string& secret, std::string& error) override
    {
        if (!available) {
            error = "no secret service";
            return false;
        }
        secrets[key + "/" + user] = secret;
        return true;
    }
    bool lookup(const std::string& key, const std::string& user, std::string& secret) override
    {
        const auto it = secrets.find(key + "/" + user);
        if (!available || it == secrets.end())
            return false;
        secret = it->second;
        return true;
    }
    bool remove(const std::string& key, const std::string& user) override { return secrets.erase(key + "/" + user); }
};
