// The flat audio functions the game calls: -1 for success or true, 0 for failure or
// false (MelismaMusicPosition answers a number). None of them raises.
#pragma once

#include <cstdint>

class TAudioMelisma;

// The facade, or null before MelismaCreate and after MelismaFree.
extern TAudioMelisma* MelismaInstance;

int32_t MelismaCreate();
int32_t MelismaFree();
int32_t MelismaOpenMidi();
int32_t MelismaOpenWave();
int32_t MelismaCloseWave();
int32_t MelismaPlayMusic(const char* fileName);
int32_t MelismaFadeIn(int32_t ms);
int32_t MelismaFadeOut(int32_t ms);
int32_t MelismaSetVolume(int32_t volume);
int32_t MelismaSetTempo(int32_t tempo);
int32_t MelismaSetBalance(int32_t balance);
int32_t MelismaStopMusic();
int32_t MelismaIsPlaying();
int32_t MelismaHasLooped();
int32_t MelismaPlaySound(const char* fileName, int32_t volume, int32_t tempo, int32_t balance);
int32_t MelismaStopSounds();
int32_t MelismaLoadSound(const char* fileName);
int32_t MelismaUnloadSound(const char* fileName);
int32_t MelismaMusicPosition();
