// The database file "SLM_RT.qdb": a header string, then one chunk per table, to the end of
// the file. The database owns the 18 tables, which the game reaches through the globals.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "data/QD_Animation.h"
#include "data/QD_Animation2.h"
#include "data/QD_Battle.h"
#include "data/QD_ChipSet.h"
#include "data/QD_Ground.h"
#include "data/QD_Item.h"
#include "data/QD_Job.h"
#include "data/QD_MonGroup.h"
#include "data/QD_Monster.h"
#include "data/QD_Player.h"
#include "data/QD_Skill.h"
#include "data/QD_System.h"
#include "data/QD_Vocabulary.h"

class TQenDataBase {
public:
    static constexpr const char* Header = "QenDataBase";
    static constexpr const char* FileName = "SLM_RT.qdb";

    // Creates the tables, points the globals at them and resets them.
    TQenDataBase();
    // Frees the tables and clears the globals.
    ~TQenDataBase();
    TQenDataBase(const TQenDataBase&) = delete;
    TQenDataBase& operator=(const TQenDataBase&) = delete;

    // Every list one fresh item 1, the records cleared, the cache forgotten.
    void Reset();
    // GameFolder + "SLM_RT.qdb".
    void LoadDefault();
    // Resets first unless the file has the size and date of the one read last. A missing
    // file raises the file's read error.
    void LoadFromFile(const std::string& path);
    // Reads the tables present in the stream over the present contents. A wrong header
    // raises EReadError with the header message; a truncated file the stream read error.
    void Parse(TMemoryStream& stream);
    // The header and every table, in chunk order (for our tools and tests; the player
    // never writes the database).
    void SaveToStream(TMemoryStream& stream) const;

    int64_t CachedSize = 0;
    int64_t CachedDate = 0;

    std::unique_ptr<TQenPlayer> Player;
    std::unique_ptr<TQenSkill> Skill;
    std::unique_ptr<TQenItem> Item;
    std::unique_ptr<TQenMonster> Monster;
    std::unique_ptr<TQenMonGroup> MonGroup;
    std::unique_ptr<TQenGround> Ground;
    std::unique_ptr<TQenAttrib> Attrib;
    std::unique_ptr<TQenStatus> Status;
    std::unique_ptr<TQenAnimation> Animation;
    std::unique_ptr<TQenChipSet> ChipSet;
    std::unique_ptr<TQenVocabulary> Vocabulary;
    std::unique_ptr<TQenSystem> System;
    std::unique_ptr<TQenSwitch> Switch;
    std::unique_ptr<TQenVariable> Variable;
    std::unique_ptr<TQenCommonEvent> CommonEvent;
    std::unique_ptr<TQenJob> Job;
    std::unique_ptr<TQenAnimation2> Animation2;
    std::unique_ptr<TQenBattle> Battle;

private:
    // The list or record of a file chunk; both null for a chunk id that is no table.
    struct TTable {
        TCatalog* List;
        TCatalogBaseItem* Record;
    };
    TTable TableOf(int32_t chunk) const;
};

// The message of a file that does not start with the header.
inline constexpr char WrongHeaderMessage[] = "Un script d'évènement fait référence à un \"Shigunechi\" qui n'existe pas.";

// The one database of the run and its tables; null while there is none.
extern TQenDataBase* DataBase;
extern TQenPlayer* DbPlayer;
extern TQenSkill* DbSkill;
extern TQenItem* DbItem;
extern TQenMonster* DbMonster;
extern TQenMonGroup* DbMonGroup;
extern TQenGround* DbGround;
extern TQenAttrib* DbAttrib;
extern TQenStatus* DbStatus;
extern TQenAnimation* DbAnimation;
extern TQenChipSet* DbChipSet;
extern TQenVocabulary* DbVocabulary;
extern TQenSystem* DbSystem;
extern TQenSwitch* DbSwitch;
extern TQenVariable* DbVariable;
extern TQenCommonEvent* DbCommonEvent;
extern TQenJob* DbJob;
extern TQenAnimation2* DbAnimation2;
extern TQenBattle* DbBattle;
