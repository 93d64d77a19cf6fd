#pragma once

// Small metafiles and icons written record by record, for tests: the
// pictures they draw are known to the test that makes them.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace orv::platform::graphics::test {

inline void PutLe(std::string& d, uint32_t v, int bytes)
{
    for (int k = 0; k < bytes; ++k)
        d += char((v >> (8 * k)) & 0xFF);
}

// A 16-bit metafile; with a placeable header when given its box.
class TWmfBuilder
{
public:
    TWmfBuilder() = default;
    TWmfBuilder(int16_t left, int16_t top, int16_t right, int16_t bottom, uint16_t inch = 96)
        : m_placeable(true), m_box{left, top, right, bottom}, m_inch(inch)
    {
    }
    // Parameters as the record stores them (last argument first).
    TWmfBuilder& Record(uint16_t function, std::initializer_list<int> words)
    {
        PutLe(m_records, uint32_t(3 + words.size()), 4);
        PutLe(m_records, function, 2);
        for (int w : words)
            PutLe(m_records, uint32_t(w), 2);
        return *this;
    }
    TWmfBuilder& RawRecord(uint16_t function, const std::string& params)
    {
        PutLe(m_records, uint32_t(3 + params.size() / 2), 4);
        PutLe(m_records, function, 2);
        m_records += params;
        return *this;
    }
    TWmfBuilder& Window(int x, int y, int w, int h)
    {
        return Record(0x020B, {y, x}).Record(0x020C, {h, w});
    }
    // Objects take the lowest free slot, as the format has it.
    TWmfBuilder& Pen(int style, int width, int32_t color)
    {
        ++m_objects;
        return Record(0x02FA, {style, width, 0, color & 0xFFFF, (color >> 16) & 0xFFFF});
    }
    TWmfBuilder& Brush(int style, int32_t color, int hatch = 0)
    {
        ++m_objects;
        return Record(0x02FC, {style, color & 0xFFFF, (color >> 16) & 0xFFFF, hatch});
    }
    // A font of the given height (negative: em size), weight and face.
    TWmfBuilder& Font(int height, int weight, std::string face)
    {
        ++m_objects;
        std::string params;
        for (int w : {height, 0, 0, 0, weight})
            PutLe(params, uint32_t(w), 2);
        params += std::string(8, '\0');
        face.resize(32, '\0');
        return RawRecord(0x02FB, params + face);
    }
    TWmfBuilder& TextOut(int x, int y, std::string text)
    {
        std::string params;
        PutLe(params, uint32_t(text.size()), 2);
        if (text.size() % 2)
            text += '\0';
        params += text;
        PutLe(params, uint32_t(y), 2);
        PutLe(params, uint32_t(x), 2);
        return RawRecord(0x0521, params);
    }
    TWmfBuilder& Select(int slot) { return Record(0x012D, {slot}); }
    TWmfBuilder& Delete(int slot) { return Record(0x01F0, {slot}); }
    TWmfBuilder& Rectangle(int l, int t, int r, int b) { return Record(0x041B, {b, r, t, l}); }
    TWmfBuilder& MoveTo(int x, int y) { return Record(0x0214, {y, x}); }
    TWmfBuilder& LineTo(int x, int y) { return Record(0x0213, {y, x}); }
    std::string Bytes() const
    {
        std::string records = m_records;
        PutLe(records, 3, 4);
        PutLe(records, 0, 2);
        std::string d;
        if (m_placeable) {
            PutLe(d, 0x9AC6CDD7u, 4);
            PutLe(d, 0, 2);
            for (int16_t v : m_box)
                PutLe(d, uint16_t(v), 2);
            PutLe(d, m_inch, 2);
            PutLe(d, 0, 4);
            uint16_t sum = 0;
            for (size_t i = 0; i + 1 < d.size(); i += 2)
                sum ^= uint16_t(uint8_t(d[i]) | (uint8_t(d[i + 1]) << 8));
            PutLe(d, sum, 2);
        }
        PutLe(d, 1, 2);
        PutLe(d, 9, 2);
        PutLe(d, 0x0300, 2);
        PutLe(d, uint32_t((18 + records.size()) / 2), 4);
        PutLe(d, uint32_t(m_objects), 2);
        PutLe(d, 16, 4);
        PutLe(d, 0, 2);
        return d + records;
    }

private:
    bool m_placeable = false;
    int16_t m_box[4] = {0, 0, 0, 0};
    uint16_t m_inch = 96;
    int m_objects = 0;
    std::string m_records;
};

// An enhanced metafile; its frame in hundredths of a millimetre, its
// reference device 96 pixels to the inch.
class TEmfBuilder
{
public:
    TEmfBuilder(int32_t left, int32_t top, int32_t right, int32_t bottom) : m_frame{left, top, right, bottom} {}
    TEmfBuilder& Record(uint32_t type, std::initializer_list<int32_t> values)
    {
        PutLe(m_records, type, 4);
        PutLe(m_records, uint32_t(8 + 4 * values.size()), 4);
        for (int32_t v : values)
            PutLe(m_records, uint32_t(v), 4);
        ++m_count;
        return *this;
    }
    TEmfBuilder& RawRecord(uint32_t type, const std::string& body)
    {
        PutLe(m_records, type, 4);
        PutLe(m_records, uint32_t(8 + body.size()), 4);
        m_records += body;
        ++m_count;
        return *this;
    }
    TEmfBuilder& Pen(uint32_t slot, int style, int width, int32_t color)
    {
        return Record(38, {int32_t(slot), style, width, 0, color});
    }
    TEmfBuilder& Brush(uint32_t slot, int style, int32_t color, int hatch = 0)
    {
        return Record(39, {int32_t(slot), style, color, hatch});
    }
    TEmfBuilder& Select(uint32_t slot) { return Record(37, {int32_t(slot)}); }
    TEmfBuilder& Delete(uint32_t slot) { return Record(40, {int32_t(slot)}); }
    TEmfBuilder& Rectangle(int l, int t, int r, int b) { return Record(43, {l, t, r, b}); }
    TEmfBuilder& MoveTo(int x, int y) { return Record(27, {x, y}); }
    TEmfBuilder& LineTo(int x, int y) { return Record(54, {x, y}); }
    std::string Bytes() const
    {
        std::string records = m_records;
        PutLe(records, 14, 4); // end of file
        PutLe(records, 20, 4);
        PutLe(records, 0, 4), PutLe(records, 0, 4), PutLe(records, 20, 4);
        std::string d;
        PutLe(d, 1, 4);
        PutLe(d, 88, 4);
        // Bounds in device pixels, then the frame.
        auto px = [](int32_t hmm) { return uint32_t(hmm * 96 / 2540); };
        PutLe(d, px(m_frame[0]), 4), PutLe(d, px(m_frame[1]), 4), PutLe(d, px(m_frame[2]), 4),
            PutLe(d, px(m_frame[3]), 4);
        for (int32_t v : m_frame)
            PutLe(d, uint32_t(v), 4);
        PutLe(d, 0x464D4520u, 4);
        PutLe(d, 0x10000, 4);
        PutLe(d, uint32_t(88 + records.size()), 4);
        PutLe(d, uint32_t(m_count + 2), 4);
        PutLe(d, 16, 2), PutLe(d, 0, 2);
        PutLe(d, 0, 4), PutLe(d, 0, 4), PutLe(d, 0, 4);
        // A device of 960 x 960 pixels on 254 x 254 millimetres: 96 to the inch.
        PutLe(d, 960, 4), PutLe(d, 960, 4), PutLe(d, 254, 4), PutLe(d, 254, 4);
        return d + records;
    }

private:
    int32_t m_frame[4];
    int m_count = 0;
    std::string m_records;
};

// An icon of one 24-bit entry: the colour where the mask shows it; the
// mask's bit set leaves the pixel transparent.
inline std::string IconFile(int size, int32_t color, bool (*transparent)(int x, int y))
{
    std::string img;
    PutLe(img, 40, 4), PutLe(img, uint32_t(size), 4), PutLe(img, uint32_t(size * 2), 4);
    PutLe(img, 1, 2), PutLe(img, 24, 2);
    for (int i = 0; i < 6; ++i)
        PutLe(img, 0, 4);
    int stride = (size * 3 + 3) / 4 * 4, maskStride = (size + 31) / 32 * 4;
    for (int row = size - 1; row >= 0; --row) { // bottom-up
        std::string line;
        for (int x = 0; x < size; ++x)
            line += char((color >> 16) & 0xFF), line += char((color >> 8) & 0xFF), line += char(color & 0xFF);
        line.resize(size_t(stride), '\0');
        img += line;
    }
    for (int row = size - 1; row >= 0; --row) {
        std::string mask(size_t(maskStride), '\0');
        for (int x = 0; x < size; ++x)
            if (transparent(x, row))
                mask[size_t(x / 8)] = char(uint8_t(mask[size_t(x / 8)]) | (0x80 >> (x % 8)));
        img += mask;
    }
    std::string d;
    PutLe(d, 0, 2), PutLe(d, 1, 2), PutLe(d, 1, 2);
    d += char(size), d += char(size), d += char(0), d += char(0);
    PutLe(d, 1, 2), PutLe(d, 24, 2), PutLe(d, uint32_t(img.size()), 4), PutLe(d, 22, 4);
    return d + img;
}

// The scene the picture tests draw, whose colours and places they know.
inline constexpr int32_t kWhite = 0xFFFFFF, kBlue = 0xFF0000, kRed = 0x0000FF;

// A blue rectangle over the left half and a red line, 4 units wide, across
// the right half at mid-height, in a picture of 100 x 50 units.
inline std::string SceneWmf(bool placeable)
{
    TWmfBuilder b = placeable ? TWmfBuilder(0, 0, 100, 50) : TWmfBuilder();
    if (!placeable)
        b.Window(0, 0, 100, 50);
    b.Pen(5, 0, 0).Brush(0, kBlue).Pen(0, 4, kRed);
    return b.Select(0).Select(1).Rectangle(0, 0, 50, 50).Select(2).MoveTo(60, 25).LineTo(100, 25).Bytes();
}

// The same scene on a 100 x 50 millimetre frame in tenths of a millimetre,
// y growing upwards.
inline std::string SceneEmf()
{
    TEmfBuilder b(0, 0, 10000, 5000);
    b.Record(17, {2});
    b.Pen(1, 5, 0, 0).Brush(2, 0, kBlue).Pen(3, 0, 40, kRed);
    return b.Select(1).Select(2).Rectangle(0, 0, 500, -500).Select(3).MoveTo(600, -250).LineTo(1000, -250).Bytes();
}

// A red 16 x 16 icon whose top left quarter is transparent.
inline std::string RedIcon()
{
    return IconFile(16, kRed, [](int x, int y) { return x < 8 && y < 8; });
}

} // namespace orv::platform::graphics::test
