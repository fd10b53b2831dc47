/*
 * Holds the shared generator, constructed on the first GameRandom() call.
 */
#include "game/QGD_Random.h"

TQengRandom& GameRandom()
{
    static TQengRandom random;
    return random;
}
