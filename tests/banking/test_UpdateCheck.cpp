// The update check: the answer page read as key=value lines (with or without a body tag,
// CR LF or LF), the judgement against the own version, and the request itself over HTTPS
// against the local mock server with its test certificate.

#include "FintsTestSupport.h"
#include "banking/UpdateCheck.h"

#include <gtest/gtest.h>

namespace {

using UpdateCheck::Outcome;

TEST(UpdateCheckTest, ReplyPagesAreReadAsKeyValueLines)
{
    // Expected readings of each page. The body tag may have attributes, and the key is matched
    // regardless of case and spaces around '='. A page without a version is not ok but keeps an
    // https url. A tab inside the key still reads as version. An http url or one with a quote is
    // dropped, and text after the closing body tag is ignored. An empty page is not ok.
    struct Case
    {
        const char* page;
        bool ok;
        int version;
        const char* downloadPage;
    } cases[] = {
        {"<html><BODY bgcolor=\"#fff\">\nversion=409\nsize=10\n</body></html>", true, 409, ""},
        {"Version = 410\r\nsize=10\r\n", true, 410, ""},
        {"<body>\r\nsize=10\r\nurl=https://x.example/dl\r\n</body>", false, 0, "https://x.example/dl"},
        {"<body>ver\tsion=411\nurl=http://x.example/dl\n</body>", true, 411, ""},
        {"<body>version=412\nurl=https://x.example/a\"b\n</body><p>version=999</p>", true, 412, ""},
        {"", false, 0, ""},
    };
    for (const Case& c : cases) {
        const UpdateCheck::Reply reply = UpdateCheck::parseReply(c.page);
        EXPECT_EQ(reply.ok, c.ok) << c.page;
        EXPECT_EQ(reply.version, c.version) << c.page;
        EXPECT_EQ(reply.downloadPage, c.downloadPage) << c.page;
    }
}

TEST(UpdateCheckTest, NewestVersionIsJudgedAgainstTheOwnOne)
{
    auto reply = [](int version) {
        UpdateCheck::Reply r;
        r.ok = true;
        r.version = version;
        return r;
    };
    // A version equal to or below 408 is current, 409 to 499 is a new version, and 500 is a new
    // product. A default reply, which is not ok, counts as no answer.
    EXPECT_EQ(UpdateCheck::judge(408, reply(408)), Outcome::Current);
    EXPECT_EQ(UpdateCheck::judge(408, reply(407)), Outcome::Current);
    EXPECT_EQ(UpdateCheck::judge(408, reply(409)), Outcome::NewVersion);
    EXPECT_EQ(UpdateCheck::judge(408, reply(499)), Outcome::NewVersion);
    EXPECT_EQ(UpdateCheck::judge(408, reply(500)), Outcome::NewProduct);
    EXPECT_EQ(UpdateCheck::judge(408, UpdateCheck::Reply()), Outcome::NoAnswer);
    EXPECT_EQ(UpdateCheck::ownVersion(), 408);
    EXPECT_EQ(UpdateCheck::productNumber(), 2);
}

TEST(UpdateCheckTest, ServerIsAskedOverVerifiedHttps)
{
    struct Case
    {
        const char* scenario;
        Outcome outcome;
        int version;
    } cases[] = {
        {"update-409", Outcome::NewVersion, 409}, {"update-408", Outcome::Current, 408},
        {"update-500", Outcome::NewProduct, 500}, {"update-none", Outcome::NoAnswer, 0},
        {"update-error", Outcome::NoAnswer, 0},
    };
    for (const Case& c : cases) {
        MockBank server(c.scenario);
        ASSERT_TRUE(server.isRunning());
        // Each scenario is asked with the mock server's test certificate as the trusted CA file.
        UpdateCheck::Config config;
        config.address = server.url("");
        config.caFile = MockBank::caFile();
        config.timeoutSeconds = 10;
        UpdateCheck::Reply reply;
        std::string error;
        EXPECT_EQ(UpdateCheck::check(config, reply, error), c.outcome) << c.scenario << " " << error;
        EXPECT_EQ(reply.version, c.version) << c.scenario;
        // A download page is only expected when the server actually answered.
        if (c.outcome != Outcome::NoAnswer) {
            EXPECT_EQ(reply.downloadPage, "https://downloads.example.org/zaldero/");
        }
    }
    // Without the test certificate the server is not trusted, and plain HTTP is refused.
    MockBank server("update-409");
    // No CA file is set, so the mock server's certificate is not trusted. The check gives no
    // answer and fills the error text.
    UpdateCheck::Config untrusted;
    untrusted.address = server.url("");
    untrusted.timeoutSeconds = 10;
    UpdateCheck::Reply reply;
    std::string error;
    EXPECT_EQ(UpdateCheck::check(untrusted, reply, error), Outcome::NoAnswer);
    EXPECT_FALSE(error.empty());
    UpdateCheck::Config plain = untrusted;
    plain.caFile = MockBank::caFile();
    // Even with the CA file, an http address is refused and gives no answer.
    plain.address = "http://127.0.0.1:1/";
    EXPECT_EQ(UpdateCheck::check(plain, reply, error), Outcome::NoAnswer);
}

} // namespace
