// The one run-time random generator of the game, seeded at start-up; tests seed it.
#pragma once

#include <cstdint>
#include <functional>
#include <random>

class TQengRandom {
public:
    void Randomize(uint32_t seed) { Engine.seed(seed); }
    // 0 .. n-1; 0 when n < 1.
    int32_t Random(int32_t n)
    {
        if (n < 1)
            return 0;
        if (Script)
            return Script(n);
        return static_cast<int32_t>(std::uniform_int_distribution<int64_t>(0, n - 1)(Engine));
    }

    // Tests script the answers: set, it answers in place of the generator.
    std::function<int32_t(int32_t)> Script;

private:
    std::mt19937 Engine{1};
};

TQengRandom& GameRandom();
inline int32_t Random(int32_t n)
{
    return GameRandom().Random(n);
}
