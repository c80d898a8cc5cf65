// Outgoing FinTS messages, byte for byte: escaping, templates, the signed inner message
// and the envelope of both protocol versions, and the statement request variants.

#include "FintsTestSupport.h"
#include "banking/fints/HbciMessage.h"
#include "banking/fints/HbciProtocolLog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// These are the variables every outgoing message needs. The customer id, user id and PIN contain
// delimiters so the tests can see exactly where escaping happens.
CHbciVariables baseVars(int version)
{
    CHbciVariables v;
    v.SetText("bankleitzahl", "12030000");
    v.SetText("localblz", "12030000");
    v.SetText("kontonummer", "1234567");
    v.SetText("kundenid", "kunde+1");
    v.SetText("benutzerkennung", "user+1");
    v.SetText("pin", "ab?cd");
    v.SetText("kundensystemid", "0");
    v.SetInt("hbciversion", version);
    v.SetInt("apiversion", 310);
    v.SetText("produktname", "BrelMor HbciApi");
    v.SetInt("signaturid", 1);
    v.SetText("datum", "20261215");
    v.SetText("uhrzeit", "103000");
    v.SetInt("itan", 999);
    v.SetInt("sicherheitsverfahren", 1);
    v.SetInt("hibpa", 0);
    v.SetInt("hiupa", 0);
    v.SetInt("nachrichtnr", 1);
    v.SetText("dialogid", "0");
    return v;
}

// Expansion failure is recorded as a non-fatal test failure, and whatever was written to out is
// still returned.
std::string expand(const std::string& tmpl, const CHbciVariables& vars)
{
    std::string out;
    EXPECT_TRUE(ExpandTemplate(tmpl, vars, out));
    return out;
}

} // namespace

TEST(FintsMessage, EscapesEveryDelimiterOnce)
{
    EXPECT_EQ(HbciEscape("a?b+c:d'e@f"), "a??b?+c?:d?'e?@f");
    EXPECT_EQ(HbciEscape("??"), "????");
    CHbciVariables v;
    v.SetText("name", "x+y");
    // A binary value is written as @length@ followed by its raw bytes, unescaped. The 5 bytes with
    // a NUL give @5@a'b\0c, and the empty binary writes nothing, which makes the expected result
    // 17 bytes long.
    v.SetBinary("bin", std::string("a'b\0c", 5));
    v.SetBinary("empty", "");
    EXPECT_EQ(expand("A<name>B:<bin>+<empty>'", v), std::string("Ax?+yB:@5@a'b\0c+'", 17));
    // Plain text between names is copied unchanged; an unclosed name ends the template.
    EXPECT_EQ(expand("x?+<name><na", v), "x?+x?+y");
}

TEST(FintsMessage, MissingVariableShowsMessageAndFails)
{
    // The sink collects the user-visible messages raised while the build runs.
    RecordingSink sink;
    CHbciVariables v = baseVars(300);
    // Statement version 7 needs an iban variable, which baseVars lacks. The build stops there,
    // names the variable after a newline and leaves out empty.
    v.SetInt("hikazs", 7);
    std::string out;
    EXPECT_FALSE(BuildSignedMessage({HbciTemplates::Statement(v)}, v, out));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0], "Variable nicht gefunden:\niban");
    EXPECT_TRUE(out.empty());
}

TEST(FintsMessage, SignedMessageAndEnvelopeOfBothVersions)
{
    for (const int version : {220, 300}) {
        SCOPED_TRACE(version);
        CHbciVariables v = baseVars(version);
        std::string message;
        // With Identification as the only job, it becomes segment 3, between the signature head
        // (2) and the signature tail (4).
        ASSERT_TRUE(BuildSignedMessage({HbciTemplates::Identification}, v, message));
        // Version 300 inserts the PIN:1 element and raises the segment versions of head and tail.
        // The user id is escaped to user?+1 in the key name.
        const std::string hnshk =
            version == 300
                ? "HNSHK:2:4+PIN:1+999+1+1+1+1::0+1+1:20261215:103000+1:999:1+6:10:16+280:12030000:user?+1:S:0:0'"
                : "HNSHK:2:3+999+1+1+1+1::0+1+1:20261215:103000+1:999:1+6:10:16+280:12030000:user?+1:S:0:0'";
        const std::string inner = hnshk + "HKIDN:3:2+280:12030000+kunde?+1+0+1'" +
                                  (version == 300 ? "HNSHA:4:2+1++ab??cd'" : "HNSHA:4:1+1++ab??cd'");
        // The encryption head and data segments carry the fixed numbers 998 and 999. HNVSD wraps
        // the whole signed inner message as one binary element, @length@ followed by the bytes.
        std::string body = version == 300 ? "HNVSK:998:3+PIN:1+998+1+1::0+1:20261215:103000+2:2:13:@8@"
                                          : "HNVSK:998:2+998+1+1::0+1:20261215:103000+2:2:13:@8@";
        // The user id is escaped in the key name of the encryption head as everywhere else.
        body += std::string(8, '\0') + ":5:1+280:12030000:user?+1:V:0:0+0'";
        body += "HNVSD:999:1+@" + std::to_string(inner.size()) + "@" + inner + "'";
        const std::string end = "HNHBS:5:1+1'";
        const std::string headWithoutSize = "+" + std::to_string(version) + "+0+1'";
        // The size field counts the whole message including itself. 10 is for "HNHBK:1:3+", and 12
        // is for the zero-padded digits that %012zu produces.
        const size_t total = 10 + 12 + headWithoutSize.size() + body.size() + end.size();
        char size[16];
        std::snprintf(size, sizeof size, "%012zu", total);
        EXPECT_EQ(message, "HNHBK:1:3+" + std::string(size) + headWithoutSize + body + end);
        EXPECT_EQ(message.size(), total);
        // After the build, segmentnr stands at 5: header 1, signature head 2, job 3, signature
        // tail 4 and closing segment 5.
        EXPECT_EQ(v.Int("segmentnr"), 5);
    }
}

TEST(FintsMessage, DialogInitialisationNumbersItsJobs)
{
    CHbciVariables v = baseVars(300);
    v.SetText("dialogid", "DIA:1");
    std::string message;
    // The three jobs are numbered 3, 4 and 5, which moves the signature tail to 6 and the closing
    // segment to 7.
    ASSERT_TRUE(BuildSignedMessage(
        {HbciTemplates::Identification, HbciTemplates::Preparation300, HbciTemplates::Sync300}, v, message));
    EXPECT_NE(message.find("HKIDN:3:2+280:12030000+kunde?+1+0+1'HKVVB:4:3+0+0+0+BrelMor HbciApi+310'HKSYN:5:3+0'"
                           "HNSHA:6:2+1++ab??cd'"),
              std::string::npos);
    EXPECT_NE(message.find("HNHBS:7:1+1'"), std::string::npos);
    // The dialog id in the header is escaped.
    EXPECT_EQ(message.substr(22, 13), "+300+DIA?:1+1");
    std::string v220;
    CHbciVariables w = baseVars(220);
    // Expanded on its own, a template keeps its fixed segment number. The version 220 variants
    // differ only in segment version, HKVVB:4:2 and HKSYN:5:2.
    ASSERT_TRUE(ExpandTemplate(HbciTemplates::Preparation220, w, v220));
    EXPECT_EQ(v220, "HKVVB:4:2+0+0+0+BrelMor HbciApi+310'");
    std::string sync;
    EXPECT_TRUE(ExpandTemplate(std::string(HbciTemplates::Sync220) + HbciTemplates::DialogEnd, w, sync));
    EXPECT_EQ(sync, "HKSYN:5:2+0'HKEND:3:1+0'");
}

TEST(FintsMessage, BalanceJobVersions)
{
    CHbciVariables v = baseVars(300);
    v.SetText("iban", "DE02120300000001234567");
    v.SetText("bic", "BYLADEM1001");
    // Versions 5 and 6 put an empty component after the account number, and version 7 puts IBAN
    // and BIC in front. Versions 3 and 8 have no template, so Balance returns an empty string for
    // them.
    EXPECT_EQ(expand(HbciTemplates::Balance(4), v), "HKSAL:3:4+1234567:280:12030000+N'");
    EXPECT_EQ(expand(HbciTemplates::Balance(5), v), "HKSAL:3:5+1234567::280:12030000+N'");
    EXPECT_EQ(expand(HbciTemplates::Balance(6), v), "HKSAL:3:6+1234567::280:12030000+N'");
    EXPECT_EQ(expand(HbciTemplates::Balance(7), v),
              "HKSAL:3:7+DE02120300000001234567:BYLADEM1001:1234567::280:12030000+N'");
    EXPECT_EQ(HbciTemplates::Balance(3), "");
    EXPECT_EQ(HbciTemplates::Balance(8), "");
}

TEST(FintsMessage, StatementRequestVariants)
{
    // Version 4 ends its prefix with a plain "+", while versions 5 to 7 add an N element before
    // the tail.
    const std::string prefix[] = {"HKKAZ:3:4+1234567:280:12030000+", "HKKAZ:3:5+1234567::280:12030000+N",
                                  "HKKAZ:3:6+1234567::280:12030000+N",
                                  "HKKAZ:3:7+DE02120300000001234567:BYLADEM1001:1234567::280:12030000+N"};
    struct Case
    {
        const char* from;
        const char* to;
        const char* resume;
        const char* tail;
    };
    // The tail carries the from-date, the to-date and the continuation point. Empty trailing
    // fields are dropped, but an empty field before a set one keeps its plus sign. A to-date
    // without a from-date is not sent at all.
    const Case cases[] = {
        {"", "", "", "'"},
        {"20261201", "", "", "+20261201'"},
        {"20261201", "20261215", "", "+20261201+20261215'"},
        {"20261201", "", "T+1", "+20261201+++T?+1'"},
        {"20261201", "20261215", "T+1", "+20261201+20261215++T?+1'"},
        {"", "", "T+1", "++++T?+1'"},
        {"", "20261215", "", "'"},
    };
    for (int version = 4; version <= 7; ++version) {
        for (const auto& c : cases) {
            CHbciVariables v = baseVars(300);
            v.SetText("iban", "DE02120300000001234567");
            v.SetText("bic", "BYLADEM1001");
            v.SetInt("hikazs", version);
            v.SetText("umsatzvon", c.from);
            v.SetText("umsatzbis", c.to);
            v.SetText("aufsetzpunkt", c.resume);
            SCOPED_TRACE(std::to_string(version) + " " + c.from + "/" + c.to + "/" + c.resume);
            // The continuation point T+1 appears escaped as T?+1.
            EXPECT_EQ(expand(HbciTemplates::Statement(v), v), prefix[version - 4] + c.tail);
        }
    }
    // Any other version is sent as version 4.
    CHbciVariables v = baseVars(300);
    v.SetInt("hikazs", 9);
    EXPECT_EQ(expand(HbciTemplates::Statement(v), v), prefix[0] + "'");
}

TEST(FintsMessage, LogMasksThePinInEveryForm)
{
    TempDir dir;
    CHbciProtocolLog log(dir.file("protokoll.txt"));
    CHbciVariables v = baseVars(300);
    // A PIN full of delimiters is used here. The message must carry its escaped form, while the
    // log must contain neither the raw nor the escaped text.
    v.SetText("pin", "Qx+Zr?Wq'");
    std::string message;
    ASSERT_TRUE(BuildSignedMessage({HbciTemplates::Identification}, v, message, &log));
    EXPECT_NE(message.find("Qx?+Zr??Wq?'"), std::string::npos);
    const std::string text = ReadFile(log.path());
    EXPECT_EQ(text.find("Qx"), std::string::npos);
    EXPECT_EQ(text.find("Wq"), std::string::npos);
    EXPECT_NE(text.find("HNSHA:4:2+1++PPPPPPPPPPPP'"), std::string::npos);
    EXPECT_NE(text.find("NACHRICHT AN BANK\n--------------------\n\nHNHBK:1:3+"), std::string::npos);
    // One segment per line, the zero bytes of the encryption head as dots.
    EXPECT_NE(text.find("@8@........:5:1+280:12030000:user?+1:V:0:0+0'\nHNVSD"), std::string::npos);
    struct stat st
    {
    };
    ASSERT_EQ(stat(log.path().c_str(), &st), 0);
    // The log file is created readable and writable by its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Printable breaks the line after each apostrophe, shows the two unprintable bytes as dots and
    // replaces the five-character PIN with PPPPP.
    EXPECT_EQ(CHbciProtocolLog::Printable("A'\x01\xFC"
                                          "12345B",
                                          "12345"),
              "A'\n..PPPPPB");
}
