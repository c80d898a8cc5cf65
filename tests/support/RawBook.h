#pragma once

// The records of a record file read straight from its blocks, not through the engine: what
// the tests of undo and redo compare books with.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace testbook {

// Type code and id to the record's payload bytes without trailing zeros.
using RawBook = std::map<std::pair<int, uint32_t>, std::vector<uint8_t>>;

inline RawBook readRawBook(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto le32 = [](const uint8_t* p) {
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    };
    RawBook book;
    const size_t blocks = bytes.size() / 256;
    for (size_t i = 1; i < blocks;) {
        const uint8_t* b = bytes.data() + i * 256;
        const size_t n = b[2];
        bool complete = (b[0] == 1 || b[0] == 2) && b[1] == 0 && n > 0 && i + n <= blocks;
        const uint32_t id = le32(b + 4);
        std::vector<uint8_t> payload;
        for (size_t k = 0; complete && k < n; ++k) {
            const uint8_t* c = b + k * 256;
            complete = (k == 0 || c[0] == 1) && c[1] == k && c[2] == n && c[3] == b[3] && le32(c + 4) == id;
            payload.insert(payload.end(), c + 8, c + 256);
        }
        if (!complete) {
            ++i;
            continue;
        }
        while (!payload.empty() && payload.back() == 0)
            payload.pop_back();
        // A run marked as moving counts only when it is the record's one copy.
        const auto key = std::make_pair(int(b[3]), id);
        if (b[0] == 1 || !book.count(key))
            book[key] = payload;
        i += n;
    }
    return book;
}

} // namespace testbook
