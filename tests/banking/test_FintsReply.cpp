// Evaluation of bank replies: payload extraction, result messages, TAN methods, system id,
// parameter data, balance and statement replies, and signed amounts.

#include "FintsTestSupport.h"
#include "banking/fints/HbciMessage.h"

#include <gtest/gtest.h>

namespace {

// The current method number is stored under itan, together with a flag variable named after that
// number and set to 0. hksal and hkkaz are 3, the segment number the balance and statement replies
// below refer to.
CHbciVariables vars(int itan = 999)
{
    CHbciVariables v;
    v.SetInt("itan", itan);
    v.SetInt(std::to_string(itan), 0);
    v.SetText("kundensystemid", "0");
    v.SetInt("hksal", 3);
    v.SetInt("hkkaz", 3);
    return v;
}

} // namespace

TEST(FintsReply, ExtractsPayloadOrRejectsTheForm)
{
    CHbciVariables v;
    std::string payload;
    // The dialog id arrives escaped as D?+1 and is stored unescaped as D+1.
    ASSERT_TRUE(ExtractPayload(MakeReply("HIRMG:2:2+0010::ok'", "D?+1"), v, payload));
    EXPECT_EQ(payload, "HIRMG:2:2+0010::ok'");
    EXPECT_EQ(v.Text("dialogid"), "D+1");
    // An unencrypted error answer is its own payload.
    const std::string plain = "HNHBK:1:3+000000000050+300+X+1'HIRMG:2:2+9800::Abbruch'HNHBS:3:1+1'";
    ASSERT_TRUE(ExtractPayload(plain, v, payload));
    EXPECT_EQ(payload, plain);
    // A bare segment without the message head is rejected. So are the headed message with only an
    // encrypted-data segment, an empty string and plain text.
    EXPECT_FALSE(ExtractPayload("HIRMG:2:2+0010::ok'", v, payload));
    EXPECT_FALSE(ExtractPayload("HNHBK:1:3+0+300+X+1'HNVSD:999:1+@3@abc'", v, payload));
    EXPECT_FALSE(ExtractPayload("", v, payload));
    EXPECT_FALSE(ExtractPayload("Hello, world", v, payload));
    CHbciSegmentList list;
    // Evaluation needs the global message segment, so a reply with only HIRMS fails.
    EXPECT_FALSE(EvaluateReply(MakeReply("HIRMS:3:2+0020::ok'"), v, list)); // no HIRMG
}

TEST(FintsReply, DecidingMessageAndFailedReplyList)
{
    CHbciVariables v = vars();
    CHbciSegmentList list;
    // Of the two codes 3060 and 9050, the 9050 entry becomes hirmg, stored as code, comma, text.
    ASSERT_TRUE(EvaluateReply(MakeReply("HIRMG:2:2+3060::Hinweise+9050::Teilweise fehlerhaft'"), v, list));
    EXPECT_EQ(v.Text("hirmg"), "9050,Teilweise fehlerhaft");

    std::string payload = "HIRMG:2:2+9050::Fehler+3905::Hinweis'";
    payload += "HIRMS:3:2:3+9010::a+9020::b+9030::c+9040::d+0020::e'";
    payload += "HIRMS:4:2:4+1::f+2::g+3::h+4::i+5::j+6::k+7::l'";
    payload += "HIKOM:5:4:3+280:12030000+1+3:https?://neu.example/fints+2:x'";
    // The failed reply lists every message from HIRMG and both HIRMS segments, 2 + 5 + 7 = 14, in
    // order. Short codes are padded to four digits, so 1 becomes 0001, and the HIKOM URL is stored
    // unescaped.
    ASSERT_TRUE(EvaluateReply(MakeReply(payload), v, list));
    EXPECT_EQ(v.Text("hirmg"), "9050,Fehler");
    EXPECT_EQ(v.Int("hirmscount"), 14);
    EXPECT_EQ(v.Text("hirms0"), "9050,Fehler");
    EXPECT_EQ(v.Text("hirms1"), "3905,Hinweis");
    EXPECT_EQ(v.Text("hirms6"), "0020,e");
    EXPECT_EQ(v.Text("hirms7"), "0001,f");
    EXPECT_EQ(v.Text("hirms13"), "0007,l");
    EXPECT_EQ(v.Text("hikom"), "https://neu.example/fints");

    // A later successful reply does not carry the old list on.
    ASSERT_TRUE(EvaluateReply(MakeReply("HIRMG:2:2+0010::ok'"), v, list));
    EXPECT_EQ(v.Int("hirmscount"), 0);
}

TEST(FintsReply, TanMethodsAndRejectedSystemId)
{
    CHbciVariables v = vars(942);
    CHbciSegmentList list;
    // Code 3920 lists the methods 920, 942 and 999. The method in use, 942, is among them, so its
    // flag becomes 1, and the first listed method, 920, is proposed as newitan.
    ASSERT_TRUE(EvaluateReply(MakeReply("HIRMG:2:2+0010::ok'HIRMS:3:2:4+3920::Verfahren:920:942:999'"), v, list));
    EXPECT_EQ(v.Int("942"), 1);
    EXPECT_EQ(v.Int("newitan"), 920);

    v = vars(999);
    ASSERT_TRUE(EvaluateReply(MakeReply("HIRMG:2:2+0010::ok'HIRMS:3:2:4+3920::Verfahren:942:abc:920'"), v, list));
    EXPECT_EQ(v.Int("999"), 0);
    EXPECT_EQ(v.Int("newitan"), 942); // the walk stops at the first value out of range

    const struct
    {
        const char* text;
        int rejected;
    } cases[] = {
        {"Kundensystem-ID ung\xFCltig.", 1}, {"KUNDENSYSTEM-ID UNG\xDCLTIG", 1}, {"Kundensystem-ID ung\xC3\xBCltig", 1},
        {"Signatur ung\xFCltig", 0},         {"Kundensystem-ID unbekannt", 0},
    };
    // Code 9210 is flagged only when its text says the customer system id is invalid. The check
    // ignores letter case and accepts the umlaut in either of the two byte forms given.
    for (const auto& c : cases) {
        v = vars();
        ASSERT_TRUE(
            EvaluateReply(MakeReply(std::string("HIRMG:2:2+9050::x'HIRMS:3:2:4+9210::") + c.text + "'"), v, list));
        EXPECT_EQ(v.Int("9210"), c.rejected) << c.text;
    }
}

TEST(FintsReply, SyncReplyTakesParameterDataAndSystemId)
{
    CHbciVariables v = vars(942);
    // The pre-set hikazs6 must be cleared, because the parameter data offer HIKAZS only in segment
    // versions 5, 7 and 8, and HISALS only in 4.
    v.SetInt("hikazs6", 1);
    std::string bpd = "HIRMG:2:2+0010::ok'HIBPA:3:3:4+17+280:12030000+Bank+1'";
    bpd += "HIKAZS:4:5:4+1+1+90:N'HIKAZS:5:7:4+1+1'HIKAZS:6:8:4+1+1'HISALS:7:4:4+1+1'";
    // Version 3: methods at components 5 and 24.
    bpd += "HITANS:8:3:4+1+1+1+N:N:0:1:900" + std::string(19, ':') + "942:x'";
    bpd += "HIUPA:9:2:4+user+12+0'";
    // Account numbers from HIUPD are trimmed and lose their leading zeros, so " 00012345 " gives
    // 12345 and "987  " gives 987. They are joined with commas.
    bpd += "HIUPD:10:4:4+ 00012345 ::280:12030000+x'HIUPD:11:4:4+987  ::280:12030000+x'";
    bpd += "HISYN:12:4:5+NEWSYS'";
    ASSERT_TRUE(EvaluateSyncReply(MakeReply(bpd), v));
    EXPECT_EQ(v.Text("hibpa"), "17");
    EXPECT_EQ(v.Text("hiupa"), "12");
    EXPECT_EQ(v.Int("hikazs5"), 1);
    EXPECT_EQ(v.Int("hikazs6"), 0);
    EXPECT_EQ(v.Int("hikazs7"), 1);
    EXPECT_EQ(v.Int("hisals4"), 1);
    EXPECT_EQ(v.Int("hisals5"), 0);
    EXPECT_EQ(v.Text("weiterekonten"), "12345,987");
    EXPECT_EQ(v.Text("kundensystemid"), "NEWSYS");
    EXPECT_EQ(v.Int("newitan"), 900);
    EXPECT_EQ(v.Int("942"), 0);

    // One-step allowed and nothing else offered: 999 is proposed, or confirmed.
    for (const int itan : {942, 999}) {
        v = vars(itan);
        v.SetText("kundensystemid", "KNOWN");
        ASSERT_TRUE(EvaluateSyncReply(
            MakeReply("HIRMG:2:2+0010::ok'HITANS:3:6:4+1+1+1+J:N:0:1:" + std::to_string(itan) + "'"), v));
        // When 942 is in use, 999 is proposed as newitan. When 999 is already in use, no change is
        // proposed and newitan stays 0.
        EXPECT_EQ(v.Int("newitan"), itan == 999 ? 0 : 999);
        EXPECT_EQ(v.Int(std::to_string(itan)), 1);
    }

    // A successful reply without system id to a request without one is unusable; an error
    // reply is fine and still hands over a system id.
    v = vars();
    EXPECT_FALSE(EvaluateSyncReply(MakeReply("HIRMG:2:2+0010::ok'"), v));
    v = vars();
    ASSERT_TRUE(EvaluateSyncReply(MakeReply("HIRMG:2:2+9800::Abbruch'HISYN:3:4:5+FROMERR'"), v));
    EXPECT_EQ(v.Text("kundensystemid"), "FROMERR");
}

TEST(FintsReply, BalanceReply)
{
    CHbciVariables v = vars();
    // D marks a debit, so 1234,5 becomes -123450 cents.
    ASSERT_TRUE(EvaluateBalanceReply(
        MakeReply("HIRMG:2:2+0010::ok'HISAL:3:5:3+1234567::280:12030000+Giro+EUR+D:1234,5:EUR:20261201'"), v));
    EXPECT_EQ(v.Int("saldo"), -123450);
    EXPECT_EQ(v.Text("waehrung"), "EUR");
    // A HISAL referring to segment 4 does not match hksal 3, and the mark X is neither C nor D, so
    // both replies are rejected. A bank error reply still counts as evaluated.
    EXPECT_FALSE(EvaluateBalanceReply(MakeReply("HIRMG:2:2+0010::ok'HISAL:3:5:4+x+Giro+EUR+C:1,00'"), v));
    EXPECT_FALSE(EvaluateBalanceReply(MakeReply("HIRMG:2:2+0010::ok'HISAL:3:5:3+x+Giro+EUR+X:1,00'"), v));
    EXPECT_TRUE(EvaluateBalanceReply(MakeReply("HIRMG:2:2+9050::Fehler'"), v));
}

TEST(FintsReply, StatementReplyWithContinuationPoint)
{
    CHbciVariables v = vars();
    // The data contain an apostrophe and a plus sign. They travel as a binary element, so they are
    // neither scanned nor unescaped.
    const std::string data = ":20:X\r\n:86:a'b+c\r\n-";
    ASSERT_TRUE(EvaluateStatementReply(MakeReply("HIRMG:2:2+3060::Hinweise'HIRMS:3:2:3+0020::ok+3040::mehr:A?+B'"
                                                 "HIKAZ:4:5:3+@" +
                                                 std::to_string(data.size()) + "@" + data + "'"),
                                       v));
    // The continuation point is taken from message 3040 and unescaped, so A?+B becomes A+B.
    EXPECT_EQ(v.Text("aufsetzpunkt"), "A+B");
    EXPECT_EQ(v.Bytes("umsatz"), data);
    // The continuation point counts even under a plain success as global message, and
    // a last reply without one clears it.
    ASSERT_TRUE(EvaluateStatementReply(MakeReply("HIRMG:2:2+0010::ok'HIRMS:3:2:3+3040::mehr:NEXT'"), v));
    EXPECT_EQ(v.Text("aufsetzpunkt"), "NEXT");
    EXPECT_EQ(v.Bytes("umsatz"), "");
    // Here the 3040 message refers to segment 4 rather than 3, and the continuation point is
    // cleared.
    ASSERT_TRUE(EvaluateStatementReply(MakeReply("HIRMG:2:2+0010::ok'HIRMS:3:2:4+3040::other:X'"), v));
    EXPECT_EQ(v.Text("aufsetzpunkt"), "");
}

TEST(FintsReply, SignedAmounts)
{
    // C and D are accepted in either case. Dots are allowed as thousands separators, while three
    // decimals, an empty amount and an amount too large for int fail. 21474836,47 is exactly the
    // largest int, 2147483647 cents.
    const struct
    {
        const char* mark;
        const char* amount;
        bool ok;
        int cents;
    } cases[] = {
        {"C", "1234,56", true, 123456},  {"D", "1234,5", true, -123450},
        {"d", ",5", true, -50},          {"c", "12", true, 1200},
        {"C", "1.234,56", true, 123456}, {"X", "1,00", false, 0},
        {"CD", "1,00", false, 0},        {"", "1,00", false, 0},
        {"C", "1,234", false, 0},        {"C", "", false, 0},
        {"C", "99999999999", false, 0},  {"D", "21474836,47", true, -2147483647},
    };
    for (const auto& c : cases) {
        int cents = 0;
        EXPECT_EQ(ParseSignedAmount(c.mark, c.amount, cents), c.ok) << c.mark << c.amount;
        if (c.ok) {
            EXPECT_EQ(cents, c.cents) << c.mark << c.amount;
        }
    }
}

TEST(FintsReply, VariableStore)
{
    // Names ignore letter case, and Int reads the leading number of a text, so "-42abc" gives -42.
    // Add stores -42 + 50 = 8 back as text.
    CHbciVariables v;
    v.SetText("Name", "-42abc");
    EXPECT_EQ(v.Int("NAME"), -42);
    v.Add("name", 50);
    EXPECT_EQ(v.Text("name"), "8");
    EXPECT_FALSE(v.Has("missing"));
    EXPECT_EQ(v.Int("missing"), 0);
    // An empty name passed to GetOrCreate and an unknown name passed to Find both lead to the same
    // shared not-found entry.
    EXPECT_EQ(&v.GetOrCreate(""), &v.Find("nothing"));
    // Fills every slot so that the next write finds no room.
    for (int i = 0; i < CHbciVariables::SlotCount; ++i)
        v.SetInt("v" + std::to_string(i), i);
    // A full store answers "not found" and does not take writes.
    v.SetText("overflow", "x");
    EXPECT_FALSE(v.Has("overflow"));
    EXPECT_EQ(v.Find("overflow").kind, CHbciVariable::Kind::NotFound);
    v.Reset();
    EXPECT_FALSE(v.Has("name"));
    v.SetText("x", "");
    // An empty text reads as 0.
    EXPECT_EQ(v.Int("x"), 0);
}
