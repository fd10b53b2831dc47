/*
 * Plays one MP3 file at a time as a looping mixer stream. Stream holds the voice number, and a
 * negative value means no file is loaded. Volume and fade level are combined in UpdateLocked,
 * which the setters call directly and a 50 ms timer calls through Update so that fades move on.
 * Public methods take Lock, and the Locked helpers expect it to be held already.
 */
#include "audio/MP3Player.h"

#include <algorithm>

#include "audio/WavePlayer.h"
#include "platform/Platform.h"

using platform::Services;
using TGuard = std::lock_guard<std::recursive_mutex>;

TMP3Player::TMP3Player()
{
    Output = Services().Audio->Open();
    if (!Output)
        throw EDirectShowError("VFW_E_NO_AUDIO_HARDWARE");
    // Started last, because its callback uses the output and the fade state.
    Timer = Services().Timers->Start(50, [this] { Update(); });
}

TMP3Player::~TMP3Player()
{
    // The timer goes first, without the lock held: its callback takes Lock, so waiting for it
    // while holding the lock could deadlock.
    Timer.reset();
    TGuard guard(Lock);
    StopLocked();
}

void TMP3Player::Play(const std::string& fullPath)
{
    TGuard guard(Lock);
    // Stopping first means that a file that fails to open leaves the player stopped, with no
    // stream.
    StopLocked();
    std::unique_ptr<platform::TSampleStream> stream;
    try {
        stream = Services().Mp3->Open(fullPath);
    } catch (const Exception&) {
        throw EDirectShowError("VFW_E_UNSUPPORTED_STREAM");
    }
    // Read before the move below, which leaves the local pointer empty.
    FileRate = stream->SamplesPerSec();
    // Forgets what the previous stream was given, so that UpdateLocked sends the volume to the new
    // one.
    Applied = 1;
    Stream = Output->CreateStream(std::move(stream));
    if (Stream < 0)
        throw EDirectShowError("VFW_E_UNSUPPORTED_STREAM");
    // A new file starts centred at its own rate; the volume follows at once rather than
    // at the next timer tick.
    UpdateLocked();
    Output->Play(Stream, true);
    IsPlaying = true;
}

void TMP3Player::Stop()
{
    TGuard guard(Lock);
    StopLocked();
}

void TMP3Player::StopLocked()
{
    if (Stream >= 0) {
        Output->Stop(Stream);
        Output->Release(Stream);
        Stream = -1;
    }
    IsPlaying = false;
}

void TMP3Player::SetBalance(int32_t balance)
{
    TGuard guard(Lock);
    Balance = std::clamp(balance, 0, 100);
    // Maps 0..100 to -3000..3000 with 50 as the centre; 75 gives 1500.
    if (Stream >= 0)
        Output->SetPan(Stream, (Balance - 50) * 60);
}

void TMP3Player::SetVolume(int32_t volume)
{
    TGuard guard(Lock);
    Volume = std::clamp(volume, 0, 100);
    UpdateLocked();
}

void TMP3Player::SetRate(int32_t rate)
{
    TGuard guard(Lock);
    Rate = std::clamp(rate, 1, 10000);
    // The rate is a percentage of the file's own: 44100 Hz at 150 gives 66150. At 10000 it would
    // be 4410000, so it is cut to 200000. The 64-bit product cannot overflow.
    if (Stream >= 0)
        Output->SetFrequency(Stream, static_cast<uint32_t>(std::min<uint64_t>(uint64_t(FileRate) * Rate / 100, 200000)));
}

void TMP3Player::FadeIn(int32_t ms)
{
    TGuard guard(Lock);
    // A repeated call does not restart a fade in progress, whereas a running fade-out is replaced.
    if (Fade.In)
        return;
    Fade.BeginIn(ms, Services().Clock->TimeMs());
    UpdateLocked();
}

void TMP3Player::FadeOut(int32_t ms)
{
    TGuard guard(Lock);
    if (Fade.Out)
        return;
    Fade.BeginOut(ms, Services().Clock->TimeMs());
    UpdateLocked();
}

void TMP3Player::Update()
{
    TGuard guard(Lock);
    UpdateLocked();
}

void TMP3Player::UpdateLocked()
{
    Fade.Step(Services().Clock->TimeMs());
    const int32_t attenuation = WaveAttenuation(Volume, Fade.Level);
    // The mixer is called only when the value has changed, not on every tick.
    if (Stream >= 0 && attenuation != Applied) {
        Applied = attenuation;
        Output->SetVolume(Stream, attenuation);
    }
}

double TMP3Player::PositionSeconds() const
{
    TGuard guard(Lock);
    if (Stream < 0 || FileRate == 0)
        return 0.0;
    // Divides by the file's own rate, not the one set by SetRate.
    return double(Output->PlayCursor(Stream)) / FileRate;
}

bool TMP3Player::Playing() const
{
    TGuard guard(Lock);
    // Stays true until the player is stopped, since the stream loops rather than ending.
    return IsPlaying;
}

bool TMP3Player::Looped() const
{
    TGuard guard(Lock);
    return Stream >= 0 && Output->Loops(Stream) > 0;
}

int TMP3Player::Voice() const
{
    TGuard guard(Lock);
    return Stream;
}
