// The MIDI output as a FluidSynth synthesizer that renders into the mixer.
#include <fluidsynth.h>

#include <cstdio>

#include "platform/SysUtils.h"
#include "platform/Audio.h"
#include "platform/Files.h"
#include "platform/Midi.h"

namespace platform {

namespace {

class TFluidOutput : public TMidiOutput, public TMixerSource {
public:
    explicit TFluidOutput(TMixer& mixer) : Mixer(mixer), Buffer(2 * 4096)
    {
        Settings = new_fluid_settings();
        if (!Settings)
            throw Exception("No MIDI output");
        fluid_settings_setnum(Settings, "synth.sample-rate", TMixer::kOutputRate);
        fluid_settings_setnum(Settings, "synth.gain", 0.5);
        Synth = new_fluid_synth(Settings);
        if (!Synth) {
            delete_fluid_settings(Settings);
            throw Exception("No MIDI output");
        }
        const std::string font = FindSoundFont();
        if (font.empty() || fluid_synth_sfload(Synth, font.c_str(), 1) == FLUID_FAILED)
            std::fprintf(stderr, "No General MIDI sound font found: MIDI music is silent\n");
        Mixer.AddSource(this);
    }

    ~TFluidOutput() override
    {
        Mixer.RemoveSource(this);
        delete_fluid_synth(Synth);
        delete_fluid_settings(Settings);
    }

    void ShortMsg(uint32_t message) override
    {
        const int status = message & 0xFF, ch = status & 0x0F;
        const int d1 = (message >> 8) & 0x7F, d2 = (message >> 16) & 0x7F;
        switch (status & 0xF0) {
        case 0x80: fluid_synth_noteoff(Synth, ch, d1); break;
        case 0x90: fluid_synth_noteon(Synth, ch, d1, d2); break;
        case 0xA0: fluid_synth_key_pressure(Synth, ch, d1, d2); break;
        case 0xB0: fluid_synth_cc(Synth, ch, d1, d2); break;
        case 0xC0: fluid_synth_program_change(Synth, ch, d1); break;
        case 0xD0: fluid_synth_channel_pressure(Synth, ch, d1); break;
        case 0xE0: fluid_synth_pitch_bend(Synth, ch, d1 | (d2 << 7)); break;
        default: break;
        }
    }

    void LongMsg(const uint8_t* data, size_t size) override
    {
        // FluidSynth takes the message without its F0 and F7.
        if (size < 2 || data[0] != 0xF0)
            return;
        const size_t end = data[size - 1] == 0xF7 ? size - 1 : size;
        fluid_synth_sysex(Synth, reinterpret_cast<const char*>(data + 1), static_cast<int>(end - 1), nullptr, nullptr,
                          nullptr, 0);
    }

    void Reset() override { fluid_synth_system_reset(Synth); }

    void MixInto(int32_t* mix, size_t count) override
    {
        while (count > 0) {
            const size_t n = std::min<size_t>(count, Buffer.size() / 2);
            fluid_synth_write_s16(Synth, static_cast<int>(n), Buffer.data(), 0, 2, Buffer.data(), 1, 2);
            for (size_t i = 0; i < 2 * n; ++i)
                mix[i] += Buffer[i];
            mix += 2 * n;
            count -= n;
        }
    }

private:
    TMixer& Mixer;
    fluid_settings_t* Settings = nullptr;
    fluid_synth_t* Synth = nullptr;
    std::vector<int16_t> Buffer;
};

class TFluidMidi : public TMidiService {
public:
    explicit TFluidMidi(TAudioDevice& device) : Device(device) {}
    std::unique_ptr<TMidiOutput> Open() override
    {
        TMixer* mixer = Device.Open();
        if (!mixer)
            throw Exception("No MIDI output");
        return std::make_unique<TFluidOutput>(*mixer);
    }

private:
    TAudioDevice& Device;
};

}  // namespace

std::string FindSoundFont()
{
    for (const char* path : {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2"})
        if (FileExists(path))
            return path;
    return {};
}

std::unique_ptr<TMidiService> CreateFluidSynthMidi(TAudioDevice& device)
{
    return std::make_unique<TFluidMidi>(device);
}

}  // namespace platform
