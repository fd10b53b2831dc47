// Movie decoding over FFmpeg's libraries.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <string>

#include "platform/SysUtils.h"
#include "platform/Files.h"
#include "platform/Movie.h"

namespace platform {
namespace {

// FFmpeg's libraries are loaded at the first movie, not at exec: about a hundred
// libraries that cost start-up time and memory in every game, with or without movies.
#define SLM_FFMPEG_FUNCTIONS(X) \
    X(Util, av_log_set_level) \
    X(Util, av_frame_alloc) \
    X(Util, av_frame_free) \
    X(Util, av_frame_unref) \
    X(Codec, avcodec_alloc_context3) \
    X(Codec, avcodec_parameters_to_context) \
    X(Codec, avcodec_open2) \
    X(Codec, avcodec_free_context) \
    X(Codec, avcodec_receive_frame) \
    X(Codec, avcodec_send_packet) \
    X(Codec, av_packet_alloc) \
    X(Codec, av_packet_free) \
    X(Codec, av_packet_unref) \
    X(Format, avformat_open_input) \
    X(Format, avformat_find_stream_info) \
    X(Format, av_find_best_stream) \
    X(Format, avformat_close_input) \
    X(Format, av_read_frame) \
    X(Resample, swr_alloc_set_opts2) \
    X(Resample, swr_init) \
    X(Resample, swr_free) \
    X(Resample, swr_convert) \
    X(Scale, sws_getCachedContext) \
    X(Scale, sws_scale) \
    X(Scale, sws_freeContext)

// One pointer per function in the list above. The type comes from FFmpeg's own header through
// decltype, so a pointer cannot drift from the declaration it stands for, and naming the function
// there does not link to it.
struct TFfmpeg {
#define SLM_FFMPEG_POINTER(lib, name) decltype(&::name) name = nullptr;
    SLM_FFMPEG_FUNCTIONS(SLM_FFMPEG_POINTER)
#undef SLM_FFMPEG_POINTER
};

// Joins a library's name and the major version of the headers used for the build: with a major of
// 59, "libavutil" gives "libavutil.so.59". Another major could lay out its structures differently.
#define SLM_SONAME(name, major) name ".so." SLM_STR(major)
// The extra step expands the version macro first; SLM_STR2 alone would quote the macro's name
// instead of its number.
#define SLM_STR(x) SLM_STR2(x)
#define SLM_STR2(x) #x

// Guards the four variables below, which LoadFfmpeg and SetMovieLibraries both change.
std::mutex LoadLock;
bool Tried = false;
std::string Failure;
TFfmpeg Loaded;
std::map<std::string, std::string> Names = {
    {"Util", SLM_SONAME("libavutil", LIBAVUTIL_VERSION_MAJOR)},
    {"Codec", SLM_SONAME("libavcodec", LIBAVCODEC_VERSION_MAJOR)},
    {"Format", SLM_SONAME("libavformat", LIBAVFORMAT_VERSION_MAJOR)},
    {"Resample", SLM_SONAME("libswresample", LIBSWRESAMPLE_VERSION_MAJOR)},
    {"Scale", SLM_SONAME("libswscale", LIBSWSCALE_VERSION_MAJOR)},
};

// The loaded functions, or null with Failure saying why (said once on stderr).
const TFfmpeg* LoadFfmpeg()
{
    std::lock_guard guard(LoadLock);
    // Both outcomes are remembered, so a failed load is not tried again for each movie.
    if (Tried)
        return Failure.empty() ? &Loaded : nullptr;
    Tried = true;
    std::map<std::string, void*> handles;
    for (const auto& [lib, file] : Names) {
        // RTLD_NOW brings out unresolved symbols here instead of at a first call in the middle of
        // a movie; RTLD_LOCAL keeps the library's names from other libraries.
        void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = dlerror();
            // Failure needs some text even when dlerror has none, because an empty Failure means
            // success.
            Failure = why ? why : file;
            break;
        }
        handles[lib] = handle;
    }
    // Filled locally and copied to Loaded once every function is found, so Loaded never holds half
    // a set.
    TFfmpeg api;
// After the first failure the remaining lookups do nothing, so the message names the first missing
// function.
#define SLM_FFMPEG_LOOKUP(lib, name)                                                                        \
    if (Failure.empty()) {                                                                                  \
        api.name = reinterpret_cast<decltype(api.name)>(dlsym(handles[#lib], #name));                       \
        if (!api.name)                                                                                      \
            Failure = std::string(#name) + " missing from " + Names[#lib];                                  \
    }
    SLM_FFMPEG_FUNCTIONS(SLM_FFMPEG_LOOKUP)
#undef SLM_FFMPEG_LOOKUP
    if (!Failure.empty()) {
        // The libraries stay loaded: a handle is cheap, and unloading FFmpeg is not safe.
        std::fprintf(stderr, "SLM_RT: movies cannot play without FFmpeg's libraries: %s\n", Failure.c_str());
        return nullptr;
    }
    Loaded = api;
    return &Loaded;
}

}  // namespace

// Replaces the library names and forgets the last attempt, so that the next OpenMovie loads again.
// An open movie keeps a pointer to Loaded, which that load overwrites, so movies should be closed
// before it.
void SetMovieLibraries(const std::string& util, const std::string& codec, const std::string& format,
                       const std::string& resample, const std::string& scale)
{
    std::lock_guard guard(LoadLock);
    Names = {{"Util", util}, {"Codec", codec}, {"Format", format}, {"Resample", resample}, {"Scale", scale}};
    Tried = false;
    Failure.clear();
}


namespace {

constexpr int kRate = 44100;
// Sound decoded ahead of the picture is kept up to this many frames (ten seconds).
constexpr size_t kMaxAudioFrames = kRate * 10;

// Decodes one file, led by the pictures: NextFrame asks the video decoder for a picture and calls
// Feed whenever it needs more data. The sound packets met on the way are decoded into Sound, from
// which ReadAudio takes them. Open must have succeeded before the other methods are used.
class TFfmpegMovie : public TMovieDecoder {
public:
    explicit TFfmpegMovie(const TFfmpeg& api) : Ff(&api) {}
    ~TFfmpegMovie() override
    {
        // Open may have thrown half way, leaving some of these null; FFmpeg's free functions
        // accept that.
        Ff->sws_freeContext(Scaler);
        Ff->swr_free(&Resampler);
        Ff->av_frame_free(&Frame);
        Ff->av_packet_free(&Packet);
        Ff->avcodec_free_context(&Video);
        Ff->avcodec_free_context(&Audio);
        Ff->avformat_close_input(&Format);
    }

    void Open(const std::string& path)
    {
        Ff->av_log_set_level(AV_LOG_ERROR);
        std::string real = ResolveRegularFile(path);  // a FIFO or device would block the player
        // When opening fails, avformat_open_input leaves Format null, so the destructor has
        // nothing to close.
        if (real.empty() || Ff->avformat_open_input(&Format, real.c_str(), nullptr, nullptr) < 0)
            throw Exception("VFW_E_NOT_FOUND");
        if (Ff->avformat_find_stream_info(Format, nullptr) < 0)
            throw Exception("VFW_E_UNSUPPORTED_STREAM");
        VideoStream = OpenStream(AVMEDIA_TYPE_VIDEO, Video);
        // At the largest size let through, a picture takes 4096 * 4096 * 4 bytes, which is 64 MB.
        if (VideoStream < 0 || Video->width <= 0 || Video->height <= 0 || Video->width > 4096 || Video->height > 4096)
            throw Exception("VFW_E_UNSUPPORTED_STREAM");
        AudioStream = OpenStream(AVMEDIA_TYPE_AUDIO, Audio);
        if (AudioStream >= 0) {
            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
            // Whatever the file holds, the sound leaves the resampler as 16-bit stereo at kRate.
            // If that cannot be set up the movie plays silent: with AudioStream at -1, Feed drops
            // the sound packets and HasAudio says no.
            if (Ff->swr_alloc_set_opts2(&Resampler, &stereo, AV_SAMPLE_FMT_S16, kRate, &Audio->ch_layout,
                                    Audio->sample_fmt, Audio->sample_rate, 0, nullptr) < 0 ||
                Ff->swr_init(Resampler) < 0)
                AudioStream = -1;
        }
        Frame = Ff->av_frame_alloc();
        Packet = Ff->av_packet_alloc();
        if (!Frame || !Packet)
            throw std::bad_alloc();
    }

    int32_t Width() const override { return Video->width; }
    int32_t Height() const override { return Video->height; }
    bool HasAudio() const override { return AudioStream >= 0; }

    bool NextFrame(std::vector<uint32_t>& pixels, double& timeMs) override
    {
        for (;;) {
            const int got = Ff->avcodec_receive_frame(Video, Frame);
            if (got == 0) {
                Convert(pixels);
                const AVRational base = Format->streams[VideoStream]->time_base;
                const int64_t pts = Frame->best_effort_timestamp;
                // The timestamp counts in units of the stream's time base: 3000 at 1/90000 s is
                // 33.3 ms.
                timeMs = pts == AV_NOPTS_VALUE ? -1.0 : pts * av_q2d(base) * 1000.0;
                // The first known time becomes zero, so a stream whose timestamps start at 5000 ms
                // still plays from 0.
                if (StartTime < 0 && timeMs >= 0)
                    StartTime = timeMs;
                timeMs -= StartTime;
                // Pictures keep their order: a time missing or running backwards (as the
                // last pictures of a stream may have) follows the previous one.
                if (pts == AV_NOPTS_VALUE || (Frames > 0 && timeMs <= LastTime))
                    timeMs = Frames > 0 ? LastTime + FrameMs() : 0.0;
                LastTime = timeMs;
                ++Frames;
                Ff->av_frame_unref(Frame);
                return true;
            }
            // The end is reported only after Feed has flushed the decoder and the pictures it held
            // back are out.
            if (got == AVERROR_EOF)
                return false;
            // Any other result, a decoding error included, is answered with more data, so a
            // damaged picture is passed over.
            if (!Feed())
                return false;
        }
    }

    size_t ReadAudio(int16_t* samples, size_t frames) override
    {
        // Two values make one frame, left then right. When the queue is short, fewer frames are
        // returned; nothing is decoded here, since only NextFrame fills the queue.
        const size_t n = std::min(frames, Sound.size() / 2);
        for (size_t i = 0; i < n * 2; ++i) {
            samples[i] = Sound.front();
            Sound.pop_front();
        }
        return n;
    }

private:
    // Opens a decoder for the best stream of the type and returns the stream's index, or -1 with
    // context null. Open treats -1 as an error for the picture but not for the sound.
    int OpenStream(AVMediaType type, AVCodecContext*& context)
    {
        const AVCodec* codec = nullptr;
        const int index = Ff->av_find_best_stream(Format, type, -1, -1, &codec, 0);
        if (index < 0 || !codec)
            return -1;
        context = Ff->avcodec_alloc_context3(codec);
        if (!context || Ff->avcodec_parameters_to_context(context, Format->streams[index]->codecpar) < 0 ||
            Ff->avcodec_open2(context, codec, nullptr) < 0) {
            Ff->avcodec_free_context(&context);
            return -1;
        }
        return index;
    }

    double FrameMs() const
    {
        const AVRational rate = Format->streams[VideoStream]->avg_frame_rate;
        // A rate of 30000/1001 gives 33.37 ms; without a usable rate, 40 ms (25 pictures a second)
        // is assumed.
        return rate.num > 0 && rate.den > 0 ? 1000.0 * rate.den / rate.num : 40.0;
    }

    // Reads the next packet into its decoder; false at the end of the file (the video
    // decoder is then flushed, so its last pictures still come out).
    bool Feed()
    {
        for (;;) {
            const int read = Ff->av_read_frame(Format, Packet);
            // A read error counts as the end of the file, so a truncated movie still shows what
            // was decoded.
            if (read < 0) {
                if (Flushed)
                    return false;
                // The null packet that starts the flush is sent once; the next call at the end
                // returns false.
                Flushed = true;
                Ff->avcodec_send_packet(Video, nullptr);
                return true;
            }
            if (Packet->stream_index == VideoStream) {
                // NextFrame calls Feed only when the decoder has no picture to give, so there is
                // room for this packet.
                Ff->avcodec_send_packet(Video, Packet);
                Ff->av_packet_unref(Packet);
                return true;
            }
            if (Packet->stream_index == AudioStream)
                DecodeAudio();
            Ff->av_packet_unref(Packet);
        }
    }

    void DecodeAudio()
    {
        if (Ff->avcodec_send_packet(Audio, Packet) < 0)
            return;
        // Frame is shared with the pictures. It is free here, because Feed runs only when no
        // picture was received into it.
        while (Ff->avcodec_receive_frame(Audio, Frame) == 0) {
            int16_t buffer[8192];
            uint8_t* out[1] = {reinterpret_cast<uint8_t*>(buffer)};
            // The buffer takes 4096 stereo frames, which is 8192 values. On an error n is negative
            // and the loop below adds nothing.
            const int n = Ff->swr_convert(Resampler, out, 4096, const_cast<const uint8_t**>(Frame->extended_data),
                                      Frame->nb_samples);
            // Once the queue is full, further samples are dropped.
            for (int i = 0; i < n * 2 && Sound.size() < kMaxAudioFrames * 2; ++i)
                Sound.push_back(buffer[i]);
            Ff->av_frame_unref(Frame);
        }
    }

    void Convert(std::vector<uint32_t>& pixels)
    {
        const int w = Video->width, h = Video->height;
        // The scaler is reused while size and format stay the same, and made anew when a picture's
        // size or format changes midway. Each output pixel is a 32-bit value with red, green and
        // blue from high to low.
        Scaler = Ff->sws_getCachedContext(Scaler, Frame->width, Frame->height, static_cast<AVPixelFormat>(Frame->format), w,
                                      h, AV_PIX_FMT_0RGB32, SWS_POINT, nullptr, nullptr, nullptr);
        pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
        if (!Scaler)
            return;
        uint8_t* dst[1] = {reinterpret_cast<uint8_t*>(pixels.data())};
        const int stride[1] = {w * 4};
        Ff->sws_scale(Scaler, Frame->data, Frame->linesize, 0, Frame->height, dst, stride);
    }

    const TFfmpeg* Ff;
    AVFormatContext* Format = nullptr;
    AVCodecContext* Video = nullptr;
    AVCodecContext* Audio = nullptr;
    SwsContext* Scaler = nullptr;
    SwrContext* Resampler = nullptr;
    AVFrame* Frame = nullptr;
    AVPacket* Packet = nullptr;
    int VideoStream = -1;
    int AudioStream = -1;
    bool Flushed = false;
    // Below zero until a picture with a known time has come.
    double StartTime = -1;
    double LastTime = 0;
    int64_t Frames = 0;
    std::deque<int16_t> Sound;
};

}  // namespace

std::unique_ptr<TMovieDecoder> OpenMovie(const std::string& path)
{
    const TFfmpeg* api = LoadFfmpeg();
    if (!api)
        throw EMovieUnavailable();
    auto movie = std::make_unique<TFfmpegMovie>(*api);
    // The movie is already owned here, so if Open throws, the destructor frees what was opened.
    movie->Open(path);
    return movie;
}

}  // namespace platform
