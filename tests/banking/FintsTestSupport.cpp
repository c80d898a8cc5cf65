#include "FintsTestSupport.h"

#include "banking/fints/Base64.h"
#include "banking/fints/HbciSegment.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

std::string MakeReply(const std::string& payload, const std::string& dialogId, int number)
{
    // HNVSK carries an 8-byte binary field, marked by its @8@ length prefix.
    std::string body = "HNVSK:998:3+PIN:1+998+1+1::0+1:20261201:120000+2:2:13:@8@" + std::string(8, '\0') +
                       ":5:1+280:12030000:tester:V:0:0+0'";
    // The payload goes in as a binary element with its byte count, so segment separators inside it
    // are not parsed; payload "ABC" gives "HNVSD:999:1+@3@ABC'".
    body += "HNVSD:999:1+@" + std::to_string(payload.size()) + "@" + payload + "'";
    const std::string end = "HNHBS:4:1+" + std::to_string(number) + "'";
    auto head = [&](size_t size) {
        char text[64];
        std::snprintf(text, sizeof text, "%012zu", size);
        return "HNHBK:1:3+" + std::string(text) + "+300+" + dialogId + "+" + std::to_string(number) + "'";
    };
    // The size field is always 12 digits wide, so head(0) is as long as the final header and the
    // total can be computed before it is known; with dialog "DLG1" and number 1 the header is 34
    // characters.
    const size_t size = head(0).size() + body.size() + end.size();
    return head(size) + body + end;
}

TempDir::TempDir()
{
    char templ[] = "/tmp/zaldero-fints-XXXXXX";
    const char* made = mkdtemp(templ);
    // If mkdtemp fails the path falls back to /tmp, which the destructor then leaves alone because
    // it only removes paths with the test prefix.
    m_path = made ? made : "/tmp";
}

TempDir::~TempDir()
{
    if (m_path.rfind("/tmp/zaldero-fints-", 0) == 0)
        std::system(("rm -rf '" + m_path + "'").c_str());
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

namespace {

struct CertFiles
{
    TempDir dir;
    std::string cert;
    std::string key;
    CertFiles()
    {
        cert = dir.file("cert.pem");
        key = dir.file("key.pem");
        const std::string cmd = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout '" +
                                key + "' -out '" + cert +
                                "' -days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0)
            cert.clear();
    }
};

CertFiles& certFiles()
{
    // Made on first use and kept for the whole process; its folder goes when static objects are
    // destroyed at exit.
    static CertFiles files;
    return files;
}

} // namespace

const std::string& MockBank::caFile()
{
    return certFiles().cert;
}

const std::string& MockBank::keyFile()
{
    return certFiles().key;
}

MockBank::MockBank(const std::string& scenario)
{
    const CertFiles& certs = certFiles();
    if (certs.cert.empty())
        return;
    int out[2];
    if (pipe(out) != 0)
        return;
    const std::string script = std::string(ZALDERO_TEST_DATA) + "/../banking/mockbank/mockbank.py";
    const std::string journal = m_dir.file("journal.txt");
    m_pid = fork();
    // In the child, standard output is redirected to the pipe so the parent can read the port
    // line; _exit(127) ends the child if python3 cannot be started.
    if (m_pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        execlp("python3", "python3", script.c_str(), "--cert", certs.cert.c_str(), "--key", certs.key.c_str(),
               "--scenario", scenario.c_str(), "--journal", journal.c_str(), "--timeout", "60", nullptr);
        _exit(127);
    }
    // The parent closes its write end so a read returns end of file once the child exits or closes
    // its output.
    close(out[1]);
    std::string line;
    pollfd p{out[0], POLLIN, 0};
    // Reads until a newline arrives, waiting up to 10 seconds each time; a timeout, an error or
    // end of file leave m_port at 0, so isRunning() is false.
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

MockBank::~MockBank()
{
    if (m_pid > 0) {
        // The child is reaped after SIGTERM so no zombie is left and its port is released before
        // the next test.
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
}

std::string MockBank::url(const std::string& path) const
{
    return "https://127.0.0.1:" + std::to_string(m_port) + "/" + path;
}

std::vector<MockBank::Request> MockBank::requests() const
{
    std::vector<Request> result;
    // Each journal line is a path, a blank and the Base64 of the message.
    std::istringstream in(ReadFile(m_dir.file("journal.txt")));
    std::string line;
    while (std::getline(in, line)) {
        Request r;
        const size_t blank = line.find(' ');
        r.path = line.substr(0, blank);
        r.message = Base64::decode(line.substr(blank + 1));
        CHbciSegmentList outer;
        outer.Parse(r.message);
        if (const CHbciSegment* data = outer.ByCode("HNVSD"))
            r.inner = data->Get(2, 1);
        CHbciSegmentList inner;
        inner.Parse(r.inner);
        // The signature head and tail are left out, so jobs lists only the business segments.
        for (const auto& seg : inner.segments())
            if (seg.code != "HNSHK" && seg.code != "HNSHA")
                r.jobs.push_back(seg.code);
        result.push_back(std::move(r));
    }
    return result;
}
