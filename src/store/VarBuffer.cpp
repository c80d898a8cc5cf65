// The record serializer. Both directions walk the same field order; the buffer is never
// overrun: a fixed-size field that would end past byte 60000 is skipped (nothing written,
// the member keeps its value on loading), a string is cut to what fits and still ends in
// a zero byte, and loading a string stops at the end of the buffer.

#include "store/Scrambler.h"
#include "store/VarData.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// One storing buffer per thread is kept for the next record: an import writes records by
// the hundred thousand, and a fresh 60000-byte block each time costs the allocator's
// trimming and the kernel's page faults.
thread_local std::unique_ptr<uint8_t[]> t_spareStoringBuffer;

std::unique_ptr<uint8_t[]> storingBuffer()
{
    if (t_spareStoringBuffer)
        return std::move(t_spareStoringBuffer);
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[CVarBuffer::Capacity]);
}

} // namespace

// Storing writes every byte it counts, so only a loading buffer needs its zeros (fields
// past the stored bytes read as zero).
CVarBuffer::CVarBuffer(bool storing)
    : m_start(storing ? storingBuffer() : std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[Capacity]())),
      m_storing(storing)
{
    if (!storing && m_start) {
        m_source = m_start.get();
        m_sourceLength = Capacity;
    }
}

CVarBuffer::~CVarBuffer()
{
    if (m_storing && m_start && !t_spareStoringBuffer)
        t_spareStoringBuffer = std::move(m_start);
}

CVarBuffer::CVarBuffer(const uint8_t* bytes, size_t count)
    : m_source(bytes), m_sourceLength(std::min(count, Capacity)), m_storing(false)
{
}

void CVarBuffer::setLoadData(const uint8_t* bytes, size_t count)
{
    if (!m_start)
        return;
    count = std::min(count, Capacity);
    if (count > 0)
        std::memcpy(m_start.get(), bytes, count);
    std::memset(m_start.get() + count, 0, Capacity - count);
    m_source = m_start.get();
    m_sourceLength = Capacity;
    m_position = 0;
    m_length = 0;
}

void CVarBuffer::putBytes(const uint8_t* bytes, size_t size)
{
    m_wanted += size;
    std::memcpy(m_start.get() + m_position, bytes, size);
    m_position += size;
    m_length = m_position;
}

void CVarBuffer::getBytes(uint8_t* bytes, size_t size)
{
    // Iteration loads every field of every record through here: take the whole field at
    // once while it lies within the stored bytes, and go byte by byte only at the end.
    if (m_position + size <= m_sourceLength) {
        std::memcpy(bytes, m_source + m_position, size);
        m_position += size;
        m_length = m_position;
        return;
    }
    for (size_t i = 0; i < size; ++i) {
        const size_t at = m_position + i;
        bytes[i] = at < m_sourceLength ? m_source[at] : 0;
    }
    m_position += size;
    m_length = m_position;
}

uint32_t CVarBuffer::getLe32()
{
    if (m_position + 4 <= m_sourceLength) {
        const uint8_t* p = m_source + m_position;
        m_position += 4;
        m_length = m_position;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    uint8_t b[4];
    getBytes(b, 4);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

void CVarBuffer::putLe32(uint32_t value)
{
    const uint8_t b[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    putBytes(b, 4);
}

void CVarBuffer::integerField(int32_t& value)
{
    if (!isValid() && m_storing)
        return;
    if (!fits(4)) {
        if (m_storing)
            lost(4);
        return;
    }
    if (m_storing)
        putLe32(uint32_t(value));
    else
        value = int32_t(getLe32());
}

void CVarBuffer::integerField(uint32_t& value)
{
    if (!isValid() && m_storing)
        return;
    if (!fits(4)) {
        if (m_storing)
            lost(4);
        return;
    }
    if (m_storing)
        putLe32(value);
    else
        value = getLe32();
}

void CVarBuffer::storeString(const char* text, size_t length)
{
    m_wanted += length + 1;
    if (m_position >= Capacity) {
        m_overflow = true;
        return;
    }
    const size_t room = Capacity - m_position - 1;
    if (length > room)
        m_overflow = true;
    length = std::min(length, room);
    std::memcpy(m_start.get() + m_position, text, length);
    m_start[m_position + length] = 0;
    m_position += length + 1;
    m_length = m_position;
}

void CVarBuffer::loadString(std::string& value)
{
    if (m_position >= Capacity)
        return;
    if (m_position >= m_sourceLength) {
        // Past the stored bytes the buffer reads as zeros: an empty string.
        value.clear();
        ++m_position;
        m_length = m_position;
        return;
    }
    const uint8_t* start = m_source + m_position;
    const size_t available = m_sourceLength - m_position;
    const void* zero = std::memchr(start, 0, available);
    const size_t length = zero ? size_t(static_cast<const uint8_t*>(zero) - start) : available;
    value.assign(reinterpret_cast<const char*>(start), length);
    m_position = std::min(Capacity, m_position + length + 1);
    m_length = m_position;
}

void CVarBuffer::string(std::string& value)
{
    if (m_storing) {
        if (isValid())
            storeString(value.c_str(), std::strlen(value.c_str()));
    } else {
        loadString(value);
    }
}

void CVarBuffer::scrambledString(std::string& value)
{
    if (m_storing) {
        std::string scrambled = ScrambleText(value);
        string(scrambled);
    } else {
        std::string scrambled;
        const size_t before = m_position;
        loadString(scrambled);
        if (m_position == before)
            return; // nothing left to read: the member keeps its value
        if (!UnscrambleText(scrambled, value))
            value.clear();
    }
}

void CVarBuffer::stringList(std::vector<std::string>& values)
{
    if (m_storing) {
        if (!isValid())
            return;
        if (!fits(4)) {
            lost(4);
            for (const std::string& v : values)
                lost(std::strlen(v.c_str()) + 1);
            return;
        }
        // Count only the strings that will have at least their zero byte in the buffer, so
        // that reading gives back exactly what was written.
        size_t room = Capacity - m_position - 4;
        uint32_t count = 0;
        for (const std::string& v : values) {
            if (room == 0)
                break;
            room -= std::min(room, std::strlen(v.c_str()) + 1);
            ++count;
        }
        putLe32(count);
        for (uint32_t i = 0; i < count; ++i)
            storeString(values[i].c_str(), std::strlen(values[i].c_str()));
        for (size_t i = count; i < values.size(); ++i)
            lost(std::strlen(values[i].c_str()) + 1);
    } else {
        if (!fits(4))
            return;
        uint32_t count = getLe32();
        // Every string takes at least one byte, which bounds a damaged count.
        count = uint32_t(std::min<size_t>(count, Capacity - m_position));
        values.clear();
        for (uint32_t i = 0; i < count && m_position < Capacity; ++i) {
            std::string v;
            loadString(v);
            values.push_back(std::move(v));
        }
    }
}

void CVarBuffer::integerList(std::vector<int32_t>& values)
{
    if (m_storing) {
        if (!isValid())
            return;
        if (!fits(4)) {
            lost(4 + 4 * values.size());
            return;
        }
        const size_t room = (Capacity - m_position - 4) / 4;
        const uint32_t count = uint32_t(std::min(values.size(), room));
        if (count < values.size())
            lost(4 * (values.size() - count));
        putLe32(count);
        for (uint32_t i = 0; i < count; ++i)
            putLe32(uint32_t(values[i]));
    } else {
        if (!fits(4))
            return;
        uint32_t count = getLe32();
        count = uint32_t(std::min<size_t>(count, (Capacity - m_position) / 4));
        values.resize(count);
        for (uint32_t i = 0; i < count; ++i)
            values[i] = int32_t(getLe32());
    }
}

void CVarBuffer::flags(std::initializer_list<int*> members)
{
    const size_t size = (members.size() + 7) / 8;
    if (m_storing && !isValid())
        return;
    if (!fits(size)) {
        if (m_storing)
            lost(size);
        return;
    }
    uint8_t bytes[32] = {};
    if (size > sizeof bytes)
        return;
    if (m_storing) {
        size_t i = 0;
        for (int* member : members) {
            if (*member != 0)
                bytes[i / 8] |= uint8_t(1u << (i % 8));
            ++i;
        }
        putBytes(bytes, size);
    } else {
        getBytes(bytes, size);
        size_t i = 0;
        for (int* member : members) {
            *member = (bytes[i / 8] >> (i % 8)) & 1;
            ++i;
        }
    }
}

void CVarBuffer::dateField(Date& value)
{
    if (m_storing && !isValid())
        return;
    if (!fits(4)) {
        if (m_storing)
            lost(4);
        return;
    }
    if (m_storing)
        putLe32(value.toDisk());
    else
        value.fromDisk(getLe32());
}

void CVarBuffer::time(Time& value)
{
    if (m_storing && !isValid())
        return;
    if (!fits(2)) {
        if (m_storing)
            lost(2);
        return;
    }
    if (m_storing) {
        uint8_t b[2] = {255, 0};
        if (value.hour >= 0) {
            b[0] = uint8_t(value.hour);
            b[1] = uint8_t(value.minute);
        }
        putBytes(b, 2);
    } else {
        uint8_t b[2];
        getBytes(b, 2);
        if (b[0] <= 23 && b[1] <= 59) {
            value.hour = b[0];
            value.minute = b[1];
        } else if (b[0] == 255 && b[1] == 0) {
            value.hour = -1;
            value.minute = 0;
        }
    }
}
