// Movie decoding over FFmpeg's libraries.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <deque>

#include "platform/SysUtils.h"
#include "platform/Files.h"
#include "platform/Movie.h"

namespace platform {

namespace {

constexpr int kRate = 44100;
// Sound decoded ahead of the picture is kept up to this many frames (ten seconds).
constexpr size_t kMaxAudioFrames = kRate * 10;

class TFfmpegMovie : public TMovieDecoder {
public:
    ~TFfmpegMovie() override
    {
        sws_freeContext(Scaler);
        swr_free(&Resampler);
        av_frame_free(&Frame);
        av_packet_free(&Packet);
        avcodec_free_context(&Video);
        avcodec_free_context(&Audio);
        avformat_close_input(&Format);
    }

    void Open(const std::string& path)
    {
        av_log_set_level(AV_LOG_ERROR);
        std::string real = ResolveRegularFile(path);  // a FIFO or device would block the player
        if (real.empty() || avformat_open_input(&Format, real.c_str(), nullptr, nullptr) < 0)
            throw Exception("VFW_E_NOT_FOUND");
        if (avformat_find_stream_info(Format, nullptr) < 0)
            throw Exception("VFW_E_UNSUPPORTED_STREAM");
        VideoStream = OpenStream(AVMEDIA_TYPE_VIDEO, Video);
        if (VideoStream < 0 || Video->width <= 0 || Video->height <= 0 || Video->width > 4096 || Video->height > 4096)
            throw Exception("VFW_E_UNSUPPORTED_STREAM");
        AudioStream = OpenStream(AVMEDIA_TYPE_AUDIO, Audio);
        if (AudioStream >= 0) {
            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
            if (swr_alloc_set_opts2(&Resampler, &stereo, AV_SAMPLE_FMT_S16, kRate, &Audio->ch_layout,
                                    Audio->sample_fmt, Audio->sample_rate, 0, nullptr) < 0 ||
                swr_init(Resampler) < 0)
                AudioStream = -1;
        }
        Frame = av_frame_alloc();
        Packet = av_packet_alloc();
        if (!Frame || !Packet)
            throw std::bad_alloc();
    }

    int32_t Width() const override { return Video->width; }
    int32_t Height() const override { return Video->height; }
    bool HasAudio() const override { return AudioStream >= 0; }

    bool NextFrame(std::vector<uint32_t>& pixels, double& timeMs) override
    {
        for (;;) {
            const int got = avcodec_receive_frame(Video, Frame);
            if (got == 0) {
                Convert(pixels);
                const AVRational base = Format->streams[VideoStream]->time_base;
                const int64_t pts = Frame->best_effort_timestamp;
                timeMs = pts == AV_NOPTS_VALUE ? -1.0 : pts * av_q2d(base) * 1000.0;
                if (StartTime < 0 && timeMs >= 0)
                    StartTime = timeMs;
                timeMs -= StartTime;
                // Pictures keep their order: a time missing or running backwards (as the
                // last pictures of a stream may have) follows the previous one.
                if (pts == AV_NOPTS_VALUE || (Frames > 0 && timeMs <= LastTime))
                    timeMs = Frames > 0 ? LastTime + FrameMs() : 0.0;
                LastTime = timeMs;
                ++Frames;
                av_frame_unref(Frame);
                return true;
            }
            if (got == AVERROR_EOF)
                return false;
            if (!Feed())
                return false;
        }
    }

    size_t ReadAudio(int16_t* samples, size_t frames) override
    {
        const size_t n = std::min(frames, Sound.size() / 2);
        for (size_t i = 0; i < n * 2; ++i) {
            samples[i] = Sound.front();
            Sound.pop_front();
        }
        return n;
    }

private:
    int OpenStream(AVMediaType type, AVCodecContext*& context)
    {
        const AVCodec* codec = nullptr;
        const int index = av_find_best_stream(Format, type, -1, -1, &codec, 0);
        if (index < 0 || !codec)
            return -1;
        context = avcodec_alloc_context3(codec);
        if (!context || avcodec_parameters_to_context(context, Format->streams[index]->codecpar) < 0 ||
            avcodec_open2(context, codec, nullptr) < 0) {
            avcodec_free_context(&context);
            return -1;
        }
        return index;
    }

    double FrameMs() const
    {
        const AVRational rate = Format->streams[VideoStream]->avg_frame_rate;
        return rate.num > 0 && rate.den > 0 ? 1000.0 * rate.den / rate.num : 40.0;
    }

    // Reads the next packet into its decoder; false at the end of the file (the video
    // decoder is then flushed, so its last pictures still come out).
    bool Feed()
    {
        for (;;) {
            const int read = av_read_frame(Format, Packet);
            if (read < 0) {
                if (Flushed)
                    return false;
                Flushed = true;
                avcodec_send_packet(Video, nullptr);
                return true;
            }
            if (Packet->stream_index == VideoStream) {
                avcodec_send_packet(Video, Packet);
                av_packet_unref(Packet);
                return true;
            }
            if (Packet->stream_index == AudioStream)
                DecodeAudio();
            av_packet_unref(Packet);
        }
    }

    void DecodeAudio()
    {
        if (avcodec_send_packet(Audio, Packet) < 0)
            return;
        while (avcodec_receive_frame(Audio, Frame) == 0) {
            int16_t buffer[8192];
            uint8_t* out[1] = {reinterpret_cast<uint8_t*>(buffer)};
            const int n = swr_convert(Resampler, out, 4096, const_cast<const uint8_t**>(Frame->extended_data),
                                      Frame->nb_samples);
            for (int i = 0; i < n * 2 && Sound.size() < kMaxAudioFrames * 2; ++i)
                Sound.push_back(buffer[i]);
            av_frame_unref(Frame);
        }
    }

    void Convert(std::vector<uint32_t>& pixels)
    {
        const int w = Video->width, h = Video->height;
        Scaler = sws_getCachedContext(Scaler, Frame->width, Frame->height, static_cast<AVPixelFormat>(Frame->format), w,
                                      h, AV_PIX_FMT_0RGB32, SWS_POINT, nullptr, nullptr, nullptr);
        pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
        if (!Scaler)
            return;
        uint8_t* dst[1] = {reinterpret_cast<uint8_t*>(pixels.data())};
        const int stride[1] = {w * 4};
        sws_scale(Scaler, Frame->data, Frame->linesize, 0, Frame->height, dst, stride);
    }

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
    double StartTime = -1;
    double LastTime = 0;
    int64_t Frames = 0;
    std::deque<int16_t> Sound;
};

}  // namespace

std::unique_ptr<TMovieDecoder> OpenMovie(const std::string& path)
{
    auto movie = std::make_unique<TFfmpegMovie>();
    movie->Open(path);
    return movie;
}

}  // namespace platform
