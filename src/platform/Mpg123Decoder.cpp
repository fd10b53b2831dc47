// MP3 files decoded by libmpg123, to 16-bit frames at the file's own rate and channels.
#include <mpg123.h>
#include <unistd.h>

#include <mutex>

#include "platform/SysUtils.h"
#include "platform/Files.h"
#include "platform/Mp3.h"

namespace platform {

namespace {

// One open file with its own decoder. Rate and channels are read once in the constructor and
// reported unchanged for the life of the stream, which lets the mixer size its chunk and step from
// them.
class TMpg123Stream : public TSampleStream {
public:
    explicit TMpg123Stream(const std::string& path)
    {
        int error = MPG123_OK;
        Handle = mpg123_new(nullptr, &error);
        if (!Handle)
            throw Exception("MP3 decoder error");
        mpg123_param(Handle, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0);
        mpg123_param(Handle, MPG123_REMOVE_FLAGS, MPG123_AUTO_RESAMPLE, 0.0);
        // Clears the list of accepted output formats, so that only the 16-bit ones added below
        // remain and Read can count in int16_t.
        mpg123_format_none(Handle);
        for (long rate : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
            mpg123_format(Handle, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        // Regular files only: a FIFO or a terminal would block the player.
        File = OpenRegularFile(path);
        long rate = 0;
        int channels = 0, encoding = 0;
        // The tests run in order, and each relies on the one before. The destructor doesn't run
        // when a constructor throws, so the handle and the descriptor are released by hand here.
        if (File < 0 || mpg123_open_fd(Handle, File) != MPG123_OK ||
            mpg123_getformat(Handle, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 ||
            (channels != 1 && channels != 2)) {
            mpg123_delete(Handle);
            if (File >= 0)
                ::close(File);
            throw Exception("Cannot decode " + ShownPath(path));
        }
        Rate = static_cast<uint32_t>(rate);
        ChannelCount = static_cast<uint16_t>(channels);
    }
    ~TMpg123Stream() override
    {
        // mpg123 doesn't close a descriptor it was handed, so it is closed separately, after the
        // decoder has let go of it.
        mpg123_close(Handle);
        mpg123_delete(Handle);
        ::close(File);
    }

    uint16_t Channels() const override { return ChannelCount; }
    uint32_t SamplesPerSec() const override { return Rate; }

    // Fills as much as it can; fewer frames than asked means the end or a decoding error, and the
    // caller sees both alike.
    size_t Read(int16_t* frames, size_t count) override
    {
        const size_t frameBytes = 2u * ChannelCount;
        size_t total = 0;
        while (total < count) {
            size_t done = 0;
            const int result = mpg123_read(Handle, reinterpret_cast<unsigned char*>(frames) + total * frameBytes,
                                           (count - total) * frameBytes, &done);
            // Counted before the result is looked at, since a read that ends the file may still
            // deliver data. The library counts bytes: 4096 of them in stereo are 1024 frames.
            total += done / frameBytes;
            if (result == MPG123_NEW_FORMAT)
                continue;  // the format is fixed above; carry on
            if (result != MPG123_OK || done == 0)
                break;
        }
        return total;
    }

    void Rewind() override { mpg123_seek(Handle, 0, SEEK_SET); }

private:
    mpg123_handle* Handle = nullptr;
    int File = -1;
    uint32_t Rate = 0;
    uint16_t ChannelCount = 0;
};

class TMpg123Decoding : public TMp3Decoding {
public:
    TMpg123Decoding()
    {
        // The library is initialized once per process, however many decoders are created.
        static std::once_flag once;
        std::call_once(once, [] { mpg123_init(); });
    }
    std::unique_ptr<TSampleStream> Open(const std::string& path) override { return std::make_unique<TMpg123Stream>(path); }
};

}  // namespace

std::unique_ptr<TMp3Decoding> CreateMpg123Decoding()
{
    return std::make_unique<TMpg123Decoding>();
}

}  // namespace platform
