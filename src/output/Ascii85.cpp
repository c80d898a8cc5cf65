#include "output/Ascii85.h"

#include <cstdint>

void appendAscii85(std::string& out, std::string_view data)
{
    out.reserve(out.size() + data.size() / 4 * 5 + 7);
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    const size_t whole = data.size() / 4 * 4;
    char group[5];
    for (size_t i = 0; i < whole; i += 4) {
        uint32_t value = (uint32_t{bytes[i]} << 24) | (uint32_t{bytes[i + 1]} << 16) | (uint32_t{bytes[i + 2]} << 8) |
                         uint32_t{bytes[i + 3]};
        if (value == 0) {
            out.push_back('z');
            continue;
        }
        for (int k = 4; k >= 0; --k) {
            group[k] = static_cast<char>('!' + value % 85);
            value /= 85;
        }
        out.append(group, 5);
    }
    const size_t rest = data.size() - whole;
    if (rest > 0) {
        // The last group is padded with zero bytes and only its first rest + 1 characters are
        // kept; a reader pads them with "u" and gets the same bytes back.
        uint32_t value = 0;
        for (size_t k = 0; k < 4; ++k) {
            value = (value << 8) | (k < rest ? uint32_t{bytes[whole + k]} : 0u);
        }
        for (int k = 4; k >= 0; --k) {
            group[k] = static_cast<char>('!' + value % 85);
            value /= 85;
        }
        out.append(group, rest + 1);
    }
    out.append("~>");
}

std::string ascii85Encode(std::string_view data)
{
    std::string out;
    appendAscii85(out, data);
    return out;
}
