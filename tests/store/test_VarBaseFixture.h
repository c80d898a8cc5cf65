#pragma once

// Shared pieces of the record file engine's tests: a temporary folder with a store in
// it, a message sink that records what the engine shows, and small record classes.

#include "base/MessageSink.h"
#include "store/VarBase.h"
#include "store/VarData.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace enginetest {

class RecordingSink : public MessageSink
{
public:
    int showMessage(const std::string& text, unsigned style) override
    {
        messages.push_back(text);
        styles.push_back(style);
        return MessageResult::Ok;
    }
    std::vector<std::string> messages;
    std::vector<unsigned> styles;
};

// The store the test record classes live in (GetBase); set by the fixture.
inline CVarBase*& testBase()
{
    static CVarBase* base = nullptr;
    return base;
}

// A record whose size the test controls through its text: 4 + text + 1 + 4 bytes.
class TestRecord : public CVarData
{
public:
    static constexpr int TypeCode = 50;
    explicit TestRecord(int typeCode = TypeCode) : CVarData(typeCode) { TestRecord::Init(); }
    void Init() override
    {
        number = 0;
        text.clear();
        date = Date();
    }
    void Serialize(CVarBuffer& buffer) override
    {
        buffer.integer(number);
        buffer.string(text);
        buffer.date(date);
    }
    CVarBase* GetBase() const override { return testBase(); }

    // A text that makes the serialized form exactly this long.
    static std::string textForLength(size_t length) { return std::string(length - 9, 'x'); }

    int32_t number = 0;
    std::string text;
    Date date;
};

// Another class in the same file.
class OtherRecord : public CVarData
{
public:
    static constexpr int TypeCode = 51;
    OtherRecord() : CVarData(TypeCode) { OtherRecord::Init(); }
    void Init() override
    {
        value = 0;
        name.clear();
    }
    void Serialize(CVarBuffer& buffer) override
    {
        buffer.integer(value);
        buffer.string(name);
    }
    CVarBase* GetBase() const override { return testBase(); }

    int32_t value = 0;
    std::string name;
};

class TempFolder
{
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zaldero-engine-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~TempFolder()
    {
        std::error_code ec;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

class EngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = folder.file("test.vdt");
        base = std::make_unique<CVarBase>(path);
        testBase() = base.get();
        setMessageSink(&sink);
    }
    void TearDown() override
    {
        setMessageSink(nullptr);
        testBase() = nullptr;
        CVarBase::setCrashAfterWritePieces(-1);
    }

    std::vector<uint8_t> fileBytes() const
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void writeFile(const std::vector<uint8_t>& bytes) const
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // A fresh store object on the same file, as another run of the program would have.
    void reopen()
    {
        base = std::make_unique<CVarBase>(path);
        testBase() = base.get();
    }
    static uint32_t le32(const uint8_t* p)
    {
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    template <class T> static std::vector<T> readAll()
    {
        std::vector<T> all;
        T record;
        while (record.Next())
            all.push_back(record);
        return all;
    }

    TempFolder folder;
    std::string path;
    std::unique_ptr<CVarBase> base;
    RecordingSink sink;
};

} // namespace enginetest
