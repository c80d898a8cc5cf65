#pragma once

#include "../support/TestBook.h"
#include "base/Date.h"
#include "store/VarData.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// Collects what the store would show the user, so a test can insist on silence.
using RecordingSink = testbook::RecordingSink;

// A book of its own in a fresh base folder, "today" fixed to 15.06.2024, German texts.
class BookTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = testbook::makeTempFolder("zaldero-store");
        ASSERT_FALSE(m_dir.empty());
        testbook::openBook(m_dir, Date(15, 6, 2024), &m_sink, testbook::Formats::Untouched);
    }
    void TearDown() override
    {
        testbook::closeBook(m_dir);
        EXPECT_TRUE(m_sink.texts.empty()) << m_sink.texts.front();
    }

    std::string bookPath() const { return GetGlobalBase().GetFileName(); }
    std::string path(const std::string& name) const { return m_dir + "/" + name; }

    std::string m_dir;
    RecordingSink m_sink;
};

// The serialized form of a record, as the engine stores it.
inline std::vector<uint8_t> serialize(CVarData& record)
{
    CVarBuffer buffer(true);
    record.Serialize(buffer);
    return std::vector<uint8_t>(buffer.data(), buffer.data() + buffer.length());
}

// Loads a record from bytes, as the engine does for a stored record (the rest zero).
inline void deserialize(CVarData& record, const std::vector<uint8_t>& bytes)
{
    CVarBuffer buffer(false);
    buffer.setLoadData(bytes.data(), bytes.size());
    record.Serialize(buffer);
}

// Little builders for expected byte images.
struct Bytes
{
    std::vector<uint8_t> data;
    Bytes& u8(uint8_t v)
    {
        data.push_back(v);
        return *this;
    }
    Bytes& i32(int64_t v)
    {
        const auto u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i)
            data.push_back(static_cast<uint8_t>(u >> (8 * i)));
        return *this;
    }
    Bytes& str(const std::string& s)
    {
        data.insert(data.end(), s.begin(), s.end());
        data.push_back(0);
        return *this;
    }
    Bytes& date(int d, int m, int y) { return i32(static_cast<int64_t>(y) * 65536 + m * 256 + d); }
};

// Fixes "today" for the lifetime of the object.
class ScopedToday
{
public:
    explicit ScopedToday(const Date& day) { Clock::setToday(day); }
    ~ScopedToday() { Clock::setToday(Date()); }
    ScopedToday(const ScopedToday&) = delete;
    ScopedToday& operator=(const ScopedToday&) = delete;
};

// Sets the locale environment the regional settings are taken from.
class ScopedEnvLang
{
public:
    explicit ScopedEnvLang(const char* locale)
    {
        if (const char* old = std::getenv("LC_ALL"))
            m_old = old;
        ::setenv("LC_ALL", locale, 1);
    }
    ~ScopedEnvLang()
    {
        if (m_old.empty())
            ::unsetenv("LC_ALL");
        else
            ::setenv("LC_ALL", m_old.c_str(), 1);
    }
    ScopedEnvLang(const ScopedEnvLang&) = delete;
    ScopedEnvLang& operator=(const ScopedEnvLang&) = delete;

private:
    std::string m_old;
};
