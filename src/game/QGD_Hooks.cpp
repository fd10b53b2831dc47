/*
 * Hands out one shared set of links, built on first use.
 */
#include "game/QGD_Hooks.h"

TQengGameHooks& GameHooks()
{
    static TQengGameHooks hooks;
    return hooks;
}
