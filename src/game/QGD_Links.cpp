/*
 * Holds the one set of link pointers through which game logic reaches the scenes above it. The
 * pointers start at, and can be reset to, null objects whose methods throw.
 */
#include "game/QGD_Links.h"

namespace {

TQengNullMessageLink NullMessage;
TQengNullFieldLink NullField;
TQengNullBattleLink NullBattle;
TQengNullSaveSceneLink NullSaveScene;

TQengLinks Links{&NullMessage, &NullField, &NullBattle, &NullSaveScene};

}  // namespace

TQengShopLink& NullShopLink()
{
    static TQengNullShopLink link;
    return link;
}

TQengNameLink& NullNameLink()
{
    static TQengNullNameLink link;
    return link;
}

TQengLinks& GameLinks()
{
    return Links;
}

void ResetGameLinks()
{
    // Only four pointers are listed; the default initializers of TQengLinks put the shop and name
    // links back too.
    Links = {&NullMessage, &NullField, &NullBattle, &NullSaveScene};
}

std::vector<std::string> NullGameLinks()
{
    std::vector<std::string> names;
    // The casts also match classes derived from a null link, so one with a single method
    // overridden is still listed.
    if (dynamic_cast<TQengNullMessageLink*>(Links.Message))
        names.emplace_back(TQengNullMessageLink::Name);
    if (dynamic_cast<TQengNullFieldLink*>(Links.Field))
        names.emplace_back(TQengNullFieldLink::Name);
    if (dynamic_cast<TQengNullBattleLink*>(Links.Battle))
        names.emplace_back(TQengNullBattleLink::Name);
    if (dynamic_cast<TQengNullSaveSceneLink*>(Links.SaveScene))
        names.emplace_back(TQengNullSaveSceneLink::Name);
    if (dynamic_cast<TQengNullShopLink*>(Links.Shop))
        names.emplace_back(TQengNullShopLink::Name);
    if (dynamic_cast<TQengNullNameLink*>(Links.NameEntry))
        names.emplace_back(TQengNullNameLink::Name);
    return names;
}
