/*
 * Puts a plain function interface over a single TAudioMelisma. MelismaCreate must succeed before
 * the other functions do anything, and the MIDI and wave players then have to be opened before
 * use. Most functions pass a small lambda to Call, which checks for the facade, turns the bool
 * into -1 or 0 and stops exceptions at this boundary. Owner holds the object, while
 * MelismaInstance is the plain pointer that the checks and outside code use.
 */
#include "audio/Melisma.h"

#include <memory>
#include <string>

#include "audio/AudioMelisma.h"

TAudioMelisma* MelismaInstance = nullptr;

namespace {

std::unique_ptr<TAudioMelisma>& Owner()
{
    // A function-local static is built on first use, so it does not depend on the initialization
    // order of other files.
    static std::unique_ptr<TAudioMelisma> instance;
    return instance;
}

int32_t Answer(bool value)
{
    return value ? -1 : 0;
}

std::string Name(const char* fileName)
{
    // Building a std::string from a null pointer is undefined, so null becomes an empty name,
    // which PlayMusic then refuses.
    return fileName ? std::string(fileName) : std::string();
}

// Calls the facade operation when there is a facade; 0 otherwise or on any failure.
template <typename F>
int32_t Call(F&& operation)
{
    if (!MelismaInstance)
        return 0;
    try {
        // The lambdas build their strings inside this try, so a failed allocation also ends as 0.
        return Answer(operation(*MelismaInstance));
    } catch (...) {
        return 0;
    }
}

}  // namespace

int32_t MelismaCreate()
{
    // A second call fails and leaves the existing facade, with its players and loaded sounds, in
    // place.
    if (MelismaInstance)
        return 0;
    try {
        Owner() = std::make_unique<TAudioMelisma>();
    } catch (...) {
        return 0;
    }
    // Set only after construction has succeeded, so a failed create leaves the pointer null and
    // may be tried again.
    MelismaInstance = Owner().get();
    return -1;
}

int32_t MelismaFree()
{
    if (!MelismaInstance)
        return 0;
    // Cleared before the object is destroyed, so the pointer never refers to a facade that is
    // being torn down.
    MelismaInstance = nullptr;
    Owner().reset();
    return -1;
}

int32_t MelismaOpenMidi() { return Call([](TAudioMelisma& a) { return a.OpenMidi(); }); }
int32_t MelismaOpenWave() { return Call([](TAudioMelisma& a) { return a.OpenWave(); }); }
int32_t MelismaCloseWave() { return Call([](TAudioMelisma& a) { return a.CloseWave(); }); }
int32_t MelismaPlayMusic(const char* fileName)
{
    return Call([&](TAudioMelisma& a) { return a.PlayMusic(Name(fileName)); });
}
int32_t MelismaFadeIn(int32_t ms) { return Call([&](TAudioMelisma& a) { return a.FadeIn(ms); }); }
int32_t MelismaFadeOut(int32_t ms) { return Call([&](TAudioMelisma& a) { return a.FadeOut(ms); }); }
int32_t MelismaSetVolume(int32_t volume) { return Call([&](TAudioMelisma& a) { return a.SetVolume(volume); }); }
int32_t MelismaSetTempo(int32_t tempo) { return Call([&](TAudioMelisma& a) { return a.SetTempo(tempo); }); }
int32_t MelismaSetBalance(int32_t balance) { return Call([&](TAudioMelisma& a) { return a.SetBalance(balance); }); }
int32_t MelismaStopMusic() { return Call([](TAudioMelisma& a) { return a.StopMusic(); }); }
// A 0 can mean either that nothing plays or that the query failed; the two cannot be told apart.
int32_t MelismaIsPlaying() { return Call([](TAudioMelisma& a) { return a.IsPlaying(); }); }
int32_t MelismaHasLooped() { return Call([](TAudioMelisma& a) { return a.HasLooped(); }); }
int32_t MelismaPlaySound(const char* fileName, int32_t volume, int32_t tempo, int32_t balance)
{
    return Call([&](TAudioMelisma& a) { return a.PlaySound(Name(fileName), volume, tempo, balance); });
}
int32_t MelismaStopSounds() { return Call([](TAudioMelisma& a) { return a.StopSounds(); }); }
int32_t MelismaLoadSound(const char* fileName)
{
    return Call([&](TAudioMelisma& a) { return a.LoadSound(Name(fileName)); });
}
int32_t MelismaUnloadSound(const char* fileName)
{
    return Call([&](TAudioMelisma& a) { return a.UnloadSound(Name(fileName)); });
}

// Does not go through Call, which would reduce the number to -1 or 0. A result of 0 may mean no
// facade, a failure, no music or the very start of a piece.
int32_t MelismaMusicPosition()
{
    if (!MelismaInstance)
        return 0;
    try {
        return MelismaInstance->MusicPosition();
    } catch (...) {
        return 0;
    }
}
