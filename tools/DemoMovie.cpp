/*
 * Builds a complete AVI file in memory and writes it out in one go. WriteDemoMovie lays down the
 * headers, then the pictures that Frame computes one by one, then an index of where each picture
 * starts. TRiffWriter appends to a single byte buffer and nests chunks through a stack of open
 * positions, so each Open or OpenList needs its own Close, innermost first.
 */
#include "DemoMovie.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/Files.h"
#include "platform/SysUtils.h"

namespace {

constexpr int32_t kWidth = 64, kHeight = 48, kFrames = 16, kRate = 8;
// 64 * 48 * 3 = 9216. A row takes 192 bytes, a multiple of four as uncompressed bitmaps require,
// so Frame adds no row padding; a new width must keep that.
constexpr int32_t kFrameBytes = kWidth * kHeight * 3;

class TRiffWriter {
public:
    void U16(uint32_t v)
    {
        Bytes.push_back(static_cast<uint8_t>(v));
        Bytes.push_back(static_cast<uint8_t>(v >> 8));
    }
    void U32(uint32_t v)
    {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    // Copies four characters and drops the terminating zero; a literal of another length does not
    // compile.
    void Tag(const char (&fourcc)[5]) { Bytes.insert(Bytes.end(), fourcc, fourcc + 4); }
    // Opens a chunk (or a list with its type); Close writes its size.
    void Open(const char (&fourcc)[5])
    {
        Tag(fourcc);
        Starts.push_back(Bytes.size());
        U32(0);
    }
    void OpenList(const char (&type)[5])
    {
        Open("LIST");
        Tag(type);
    }
    void Close()
    {
        const size_t at = Starts.back();
        Starts.pop_back();
        // Counts what follows the size field, so a list's type is included but the chunk's own tag
        // and size are not.
        const uint32_t size = static_cast<uint32_t>(Bytes.size() - at - 4);
        for (int i = 0; i < 4; ++i)
            Bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(size >> (8 * i));
        // RIFF chunks start on even offsets; the pad byte is left out of this chunk's size but
        // counts in the enclosing one.
        if (size % 2)
            Bytes.push_back(0);
    }
    std::vector<uint8_t> Bytes;

private:
    std::vector<size_t> Starts;
};

// One picture, bottom row first, blue-green-red: rays of light around the middle that
// open over the first half of the movie and fade over the second.
std::vector<uint8_t> Frame(int32_t frame)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(kFrameBytes));
    const double t = double(frame) / (kFrames - 1);
    // The opening is complete at t = 0.5; the fade then falls from 1 to 0.2, so the last picture
    // still glows faintly.
    const double open = std::min(1.0, t * 2), fade = t < 0.5 ? 1.0 : 1.0 - (t - 0.5) * 1.6;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            const double dx = x - kWidth / 2.0 + 0.5, dy = y - kHeight / 2.0 + 0.5;
            // The half-pixel shift centres the burst between the four middle pixels. Adding t to
            // the angle turns the rays as the movie runs.
            const double r = std::sqrt(dx * dx + dy * dy), a = std::atan2(dy, dx) + t * 1.5;
            const double rays = std::pow(std::abs(std::cos(a * 4)), 8) * std::max(0.0, 1 - r / (30 * open + 1));
            const double core = std::max(0.0, 1 - r / (10 * open + 1));
            const double light = std::min(1.0, (rays + core) * fade);
            const size_t at = static_cast<size_t>(((kHeight - 1 - y) * kWidth + x) * 3);
            pixels[at] = static_cast<uint8_t>(80 + 175 * light);      // blue
            pixels[at + 1] = static_cast<uint8_t>(20 + 220 * light);  // green
            pixels[at + 2] = static_cast<uint8_t>(30 + 225 * light);  // red
        }
    return pixels;
}

}  // namespace

void WriteDemoMovie(const std::string& folder)
{
    TRiffWriter w;
    w.Open("RIFF");
    w.Tag("AVI ");
    w.OpenList("hdrl");
    w.Open("avih");
    // The first value is microseconds per picture, 1000000 / 8 = 125000; 0x10 announces the index
    // written at the end.
    for (uint32_t v : {1000000u / kRate, uint32_t(kFrameBytes * kRate), 0u, 0x10u, uint32_t(kFrames), 0u, 1u,
                       uint32_t(kFrameBytes), uint32_t(kWidth), uint32_t(kHeight), 0u, 0u, 0u, 0u})
        w.U32(v);
    w.Close();
    w.OpenList("strl");
    w.Open("strh");
    w.Tag("vids");
    w.Tag("DIB ");
    for (uint32_t v : {0u, 0u, 0u, 1u, uint32_t(kRate), 0u, uint32_t(kFrames), uint32_t(kFrameBytes), 0xFFFFFFFFu, 0u})
        w.U32(v);
    for (uint32_t v : {0u, 0u, uint32_t(kWidth), uint32_t(kHeight)})
        w.U16(v);
    w.Close();
    w.Open("strf");  // the picture format: 24-bit, uncompressed
    for (uint32_t v : {40u, uint32_t(kWidth), uint32_t(kHeight)})
        w.U32(v);
    w.U16(1);
    w.U16(24);
    for (uint32_t v : {0u, uint32_t(kFrameBytes), 0u, 0u, 0u, 0u})
        w.U32(v);
    w.Close();
    w.Close();  // strl
    w.Close();  // hdrl
    w.OpenList("movi");
    // Position of the "movi" type itself, from which index offsets are counted: the first picture
    // is at 4, the next at 4 + 8 + 9216 = 9228.
    const size_t movi = w.Bytes.size() - 4;
    std::vector<uint32_t> offsets;
    for (int32_t frame = 0; frame < kFrames; ++frame) {
        offsets.push_back(static_cast<uint32_t>(w.Bytes.size() - movi));
        w.Open("00db");
        const std::vector<uint8_t> pixels = Frame(frame);
        w.Bytes.insert(w.Bytes.end(), pixels.begin(), pixels.end());
        w.Close();
    }
    w.Close();  // movi
    w.Open("idx1");
    for (uint32_t offset : offsets) {
        w.Tag("00db");
        w.U32(0x10);  // a key frame
        w.U32(offset);
        w.U32(kFrameBytes);
    }
    w.Close();
    w.Close();  // RIFF
    if (!platform::CreateFolders(folder + "/Movie"))
        throw Exception("cannot create " + folder + "/Movie");
    platform::WriteWholeFile(folder + "/Movie/Sparkle.avi", w.Bytes);
}
