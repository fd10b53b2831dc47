// The audio facade: the MIDI, wave and MP3 players, the choice of player by a music
// file's first bytes, and the sixteen sound-effect slots.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class TMidiPlayer;
class TWavePlayer;
class TMP3Player;

class TAudioMelisma {
public:
    static constexpr int kSlotCount = 16;

    TAudioMelisma();
    ~TAudioMelisma();
    TAudioMelisma(const TAudioMelisma&) = delete;
    TAudioMelisma& operator=(const TAudioMelisma&) = delete;

    bool OpenMidi();
    bool OpenWave();
    bool CloseMidi();
    bool CloseWave();
    bool PlayMusic(const std::string& fileName);
    bool StopMusic();
    bool FadeIn(int32_t ms);
    bool FadeOut(int32_t ms);
    bool SetVolume(int32_t volume);
    bool SetTempo(int32_t tempo);
    bool SetBalance(int32_t balance);
    bool IsPlaying();
    bool HasLooped();
    int32_t MusicPosition();
    bool PlaySound(const std::string& fileName, int32_t volume, int32_t tempo, int32_t balance);
    bool StopSounds();
    bool LoadSound(const std::string& fileName);
    bool UnloadSound(const std::string& fileName);

    // Slot numbers 0..15 or -1; they raise what the players raise.
    int FindSlot(const std::string& fullPath);
    int FindReservedSlot(const std::string& fullPath);
    int FreeSlot();

    TMidiPlayer* Midi() { return MidiPlayer.get(); }
    TWavePlayer* Wave() { return WavePlayer.get(); }
    TMP3Player* Mp3() { return Mp3Player.get(); }
    bool Reserved(int slot) const { return Reservations[static_cast<size_t>(slot)]; }

private:
    std::unique_ptr<TMidiPlayer> MidiPlayer;
    std::unique_ptr<TWavePlayer> WavePlayer;
    std::unique_ptr<TMP3Player> Mp3Player;
    std::array<bool, kSlotCount> Reservations{};
    int32_t RoundRobin = 0;
};

// The file name made absolute against the current folder, "\" read as "/"; empty stays
// empty.
std::string ExpandFileName(const std::string& fileName);
