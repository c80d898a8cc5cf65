/*
 * Encodes the undo journal's frames and replays a journal file into a JournalContents. The writers
 * build each body with little-endian put helpers, or for images straight into the output buffer,
 * and wrap it in its length and CRC. parseJournal walks frames after the header, checks length and
 * CRC first, then decodes the body with BodyReader and applies it to a working history. At most
 * one operation is open at a time: a Begin opens a step that Image, Failed, Commit or Abort frames
 * continue or close, and an UndoBegin or RedoBegin waits for its matching Done.
 */
#include "store/ChangeJournal.h"

#include <array>
#include <cstring>

namespace {

constexpr uint8_t Magic[8] = {'Z', 'L', 'D', 'J', 'R', 'N', 'L', 0};
constexpr uint32_t Version = 1;
// No frame of ours comes near this: two images of at most 60000 bytes each and a name.
constexpr uint32_t MaxBodyLength = 1u << 18;
// Largest before or after image in bytes; longer record bytes are cut to this when written and
// refused when read.
constexpr size_t MaxRecordBytes = 60000;
constexpr size_t MaxNameBytes = 4096;

void put8(std::vector<uint8_t>& out, uint8_t v)
{
    out.push_back(v);
}

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

void put64(std::vector<uint8_t>& out, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

uint32_t get32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Reads fields from one frame's body; any read past its end makes the whole body bad.
class BodyReader
{
public:
    // Each read moves a cursor forward; once a read fails, ok stays false and every later read
    // returns 0 or false, so a caller can read several fields and test ok once.
    BodyReader(const uint8_t* p, size_t n) : m_p(p), m_n(n) {}
    bool ok() const { return m_ok; }
    bool atEnd() const { return m_pos == m_n; }
    uint8_t u8()
    {
        if (!need(1))
            return 0;
        return m_p[m_pos++];
    }
    uint32_t u32()
    {
        if (!need(4))
            return 0;
        const uint32_t v = get32(m_p + m_pos);
        m_pos += 4;
        return v;
    }
    uint64_t u64()
    {
        const uint64_t lo = u32();
        const uint64_t hi = u32();
        return lo | hi << 32;
    }
    bool bytes(std::vector<uint8_t>& out, size_t count)
    {
        if (!need(count))
            return false;
        out.assign(m_p + m_pos, m_p + m_pos + count);
        m_pos += count;
        return true;
    }

private:
    bool need(size_t count)
    {
        // m_pos never exceeds m_n, so m_n - m_pos cannot wrap; comparing count with the remainder
        // avoids the overflow that m_pos + count could cause.
        if (!m_ok || count > m_n - m_pos) {
            m_ok = false;
            return false;
        }
        return true;
    }
    const uint8_t* m_p;
    size_t m_n;
    size_t m_pos = 0;
    bool m_ok = true;
};

// A frame is its body plus 8 bytes: a mark frame's 9-byte body (kind and step) makes 17.
std::vector<uint8_t> frameAround(const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> out;
    out.reserve(body.size() + 8);
    put32(out, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    put32(out, ChangeJournal::crc32(body.data(), body.size()));
    return out;
}

// An absent state must have length 0 and a present one at most MaxRecordBytes; a present state of
// 0 bytes is a record whose bytes were all zero.
bool readState(BodyReader& r, bool& present, std::vector<uint8_t>& bytes)
{
    const uint8_t flag = r.u8();
    const uint32_t length = r.u32();
    if (!r.ok() || flag > 1 || length > MaxRecordBytes || (flag == 0 && length != 0))
        return false;
    present = flag == 1;
    return r.bytes(bytes, length);
}

} // namespace

namespace ChangeJournal {

uint32_t crc32(const uint8_t* data, size_t length)
{
    // The lookup table is computed once, on the first call.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i)
        c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Magic, version and four zero bytes: 8 + 4 + 4 = HeaderSize.
std::vector<uint8_t> header()
{
    std::vector<uint8_t> out(Magic, Magic + sizeof Magic);
    put32(out, Version);
    put32(out, 0);
    return out;
}

size_t trimmedLength(const uint8_t* bytes, size_t length)
{
    while (length > 0 && bytes[length - 1] == 0)
        --length;
    return length;
}

std::vector<uint8_t> beginFrame(uint64_t step, int64_t time, bool single, const StepName& name)
{
    std::vector<uint8_t> body;
    put8(body, uint8_t(FrameKind::Begin));
    put64(body, step);
    put64(body, uint64_t(time));
    put8(body, single ? 1 : 0);
    put32(body, name.textId);
    put32(body, name.argTextId);
    // A longer argument is cut to MaxNameBytes bytes; its length goes out in two bytes, low first.
    const size_t argLength = std::min(name.arg.size(), MaxNameBytes);
    body.push_back(uint8_t(argLength));
    body.push_back(uint8_t(argLength >> 8));
    body.insert(body.end(), name.arg.begin(), name.arg.begin() + long(argLength));
    return frameAround(body);
}

void appendImageFrame(std::vector<uint8_t>& out, uint64_t step, int typeCode, uint32_t id, const uint8_t* before,
                      size_t beforeLength, const uint8_t* after, size_t afterLength)
{
    // A null pointer marks a missing state and gives length 0, as readState requires for flag 0; a
    // present state is capped, then trimmed of trailing zeros.
    beforeLength = before ? trimmedLength(before, std::min(beforeLength, MaxRecordBytes)) : 0;
    afterLength = after ? trimmedLength(after, std::min(afterLength, MaxRecordBytes)) : 0;
    // Kind, step, type code and id, then a flag and a length before each image. Example: a 10-byte
    // before image and no after gives 1+8+1+4+5+10+5+0 = 34 body bytes, 42 with length and CRC.
    const size_t bodyLength = 1 + 8 + 1 + 4 + 5 + beforeLength + 5 + afterLength;
    const size_t start = out.size();
    // Grows out by the whole frame once and writes into it, so each image's bytes are copied only
    // once.
    out.resize(start + 4 + bodyLength + 4);
    uint8_t* p = out.data() + start;
    auto w32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            *p++ = uint8_t(v >> (8 * i));
    };
    w32(uint32_t(bodyLength));
    uint8_t* body = p;
    *p++ = uint8_t(FrameKind::Image);
    // The step goes as two 32-bit halves, low first, which is how BodyReader::u64 reads it back.
    w32(uint32_t(step));
    w32(uint32_t(step >> 32));
    *p++ = uint8_t(typeCode);
    w32(id);
    *p++ = before ? 1 : 0;
    w32(uint32_t(beforeLength));
    if (beforeLength)
        std::memcpy(p, before, beforeLength);
    p += beforeLength;
    *p++ = after ? 1 : 0;
    w32(uint32_t(afterLength));
    if (afterLength)
        std::memcpy(p, after, afterLength);
    p += afterLength;
    w32(crc32(body, bodyLength));
}

std::vector<uint8_t> markFrame(FrameKind kind, uint64_t step)
{
    std::vector<uint8_t> body;
    put8(body, uint8_t(kind));
    put64(body, step);
    return frameAround(body);
}

JournalContents parseJournal(const uint8_t* data, size_t size)
{
    JournalContents c;
    if (size == 0) {
        c.isJournal = true;
        return c;
    }
    // A short or unknown header leaves isJournal false and sets trailingDamage; no frames are
    // read.
    if (size < HeaderSize || std::memcmp(data, Magic, sizeof Magic) != 0 || get32(data + 8) != Version) {
        c.trailingDamage = true;
        return c;
    }
    c.isJournal = true;
    size_t pos = HeaderSize;
    c.validEnd = pos;
    // The history as of validEnd: frames are applied to a working copy and kept only when
    // they fit the history, so a frame that contradicts it ends the journal there.
    while (pos < size) {
        if (size - pos < 4)
            break;
        const uint32_t length = get32(data + pos);
        // A frame needs 8 + length bytes from pos (length field, body, CRC); a zero or oversized
        // length, like a short tail, ends the history here.
        if (length == 0 || length > MaxBodyLength || size - pos - 4 < uint64_t(length) + 4)
            break;
        const uint8_t* body = data + pos + 4;
        if (crc32(body, length) != get32(body + length))
            break;
        const uint64_t frameStart = pos;
        const uint64_t frameEnd = pos + 8 + length;
        BodyReader r(body, length);
        const auto kind = FrameKind(r.u8());
        const uint64_t step = r.u64();
        if (!r.ok())
            break;
        bool fits = false;
        switch (kind) {
        case FrameKind::Begin: {
            // Step numbers must strictly rise, so a repeated number ends the journal; a Begin is
            // refused while another operation is open.
            if (c.pending != PendingKind::None || step <= c.highestNumber)
                break;
            JournalStep s;
            s.number = step;
            s.time = int64_t(r.u64());
            const uint8_t flags = r.u8();
            if (flags > 1)
                break;
            s.single = flags == 1;
            s.name.textId = r.u32();
            s.name.argTextId = r.u32();
            const uint32_t argLength = uint32_t(r.u8()) | uint32_t(r.u8()) << 8;
            std::vector<uint8_t> arg;
            // atEnd requires that the body hold nothing beyond the declared fields.
            if (!r.ok() || argLength > MaxNameBytes || !r.bytes(arg, argLength) || !r.atEnd())
                break;
            s.name.arg.assign(arg.begin(), arg.end());
            s.beginOffset = frameStart;
            c.pending = PendingKind::Step;
            c.pendingStep = std::move(s);
            c.pendingOffset = frameStart;
            c.highestNumber = step;
            fits = true;
            break;
        }
        case FrameKind::Image: {
            // An image belongs only to the open step with the same number; id 0 is refused.
            if (c.pending != PendingKind::Step || step != c.pendingStep.number)
                break;
            RecordImage image;
            image.typeCode = r.u8();
            image.id = r.u32();
            if (!r.ok() || image.id == 0 || !readState(r, image.hasBefore, image.before) ||
                !readState(r, image.hasAfter, image.after) || !r.atEnd())
                break;
            c.pendingStep.images.push_back(std::move(image));
            fits = true;
            break;
        }
        case FrameKind::Failed:
            if (c.pending != PendingKind::Step || step != c.pendingStep.number || c.pendingStep.images.empty() ||
                !r.atEnd())
                break;
            // Removes the image the Failed frame follows, so the step keeps only changes that
            // reached the book; with no image to remove the frame does not fit.
            c.pendingStep.images.pop_back();
            fits = true;
            break;
        case FrameKind::Commit:
        case FrameKind::Abort:
            // Abort drops the open step unrecorded, but highestNumber keeps its number, so no
            // later Begin can reuse it.
            if (c.pending != PendingKind::Step || step != c.pendingStep.number || !r.atEnd())
                break;
            if (kind == FrameKind::Commit) {
                // A new step ends the steps that were undone: they can no longer be redone.
                while (!c.steps.empty() && c.steps.back().undone)
                    c.steps.pop_back();
                c.steps.push_back(std::move(c.pendingStep));
            }
            c.pendingStep = JournalStep();
            c.pending = PendingKind::None;
            fits = true;
            break;
        case FrameKind::UndoBegin:
        case FrameKind::RedoBegin: {
            if (c.pending != PendingKind::None || !r.atEnd())
                break;
            // Undo takes the newest done step, redo the oldest undone one.
            size_t target = c.steps.size();
            for (size_t i = 0; i < c.steps.size(); ++i) {
                if (c.steps[i].undone) {
                    target = i;
                    break;
                }
            }
            if (kind == FrameKind::UndoBegin) {
                if (target == 0)
                    break;
                --target;
            } else if (target == c.steps.size()) {
                break;
            }
            if (c.steps[target].number != step)
                break;
            c.pending = kind == FrameKind::UndoBegin ? PendingKind::Undo : PendingKind::Redo;
            c.pendingTarget = target;
            c.pendingOffset = frameStart;
            fits = true;
            break;
        }
        case FrameKind::UndoDone:
        case FrameKind::RedoDone: {
            const PendingKind want = kind == FrameKind::UndoDone ? PendingKind::Undo : PendingKind::Redo;
            // pending equal to want means the matching Begin set pendingTarget, so the index lies
            // within steps.
            if (c.pending != want || c.steps[c.pendingTarget].number != step || !r.atEnd())
                break;
            c.steps[c.pendingTarget].undone = kind == FrameKind::UndoDone;
            c.pending = PendingKind::None;
            fits = true;
            break;
        }
        default:
            break;
        }
        // A frame that does not fit stops the walk unconsumed; validEnd stays at the end of the
        // last frame that fit.
        if (!fits)
            break;
        pos = frameEnd;
        c.validEnd = pos;
    }
    // Only non-zero bytes past where the walk stopped count as damage; a well-formed frame that
    // did not fit the history also counts, since its length field is non-zero.
    for (size_t i = pos; i < size && !c.trailingDamage; ++i)
        c.trailingDamage = data[i] != 0;
    return c;
}

} // namespace ChangeJournal
