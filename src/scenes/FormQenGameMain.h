// The program entry, the main form with its create, show, close-query and destroy steps,
// the main loop and the game reset, and the global references of the main form.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "graphics/TesselDraw.h"
#include "data/Folders.h"
#include "data/QD_Map.h"
#include "data/QD_MapTree.h"
#include "game/QGD_System.h"
#include "scenes/QS_Scene.h"

class TMultiInput;
class TQenMessagePool;
class TQenMessageWindow;
class TQenMessageLink;
class TQenFieldScene;
class TQenSaveSceneLink;
class TQengShopLink;
class TQengNameLink;
class TQengSaveData;
class TQenDataBase;
class TQenMap;
class TQenMapTree;

extern bool LogoPending;
extern bool ShowTitleScreen;

// The nine scenes by scene code (an empty base scene where a scene does not exist yet).
extern std::array<TQenScene*, scSceneCount> Scenes;

class TFormQenGameMain {
public:
    // words: the command-line words after the program name.
    explicit TFormQenGameMain(std::vector<std::string> words);
    ~TFormQenGameMain();
    TFormQenGameMain(const TFormQenGameMain&) = delete;
    TFormQenGameMain& operator=(const TFormQenGameMain&) = delete;

    void FormCreate();
    void FormShow();
    bool FormCloseQuery();
    void FormDestroy();
    void TesselDrawMain();
    void ResetGame();
    void SetupBattleTest();
    // Closes the main form (the close query runs first).
    void Close();

    // The word at 1-based position n, empty when missing.
    std::string Word(size_t n) const;
    const std::string& Caption() const { return CaptionText; }

private:
    std::vector<std::string> Words;
    std::string CaptionText;
    std::unique_ptr<TTesselDraw> Draw;
    std::unique_ptr<TMultiInput> Input;
    std::unique_ptr<TQenMapTree> Tree;
    std::unique_ptr<TQenMap> Map;
    std::unique_ptr<TQenDataBase> Data;
    std::unique_ptr<TQengSaveData> SaveData;
    std::unique_ptr<TQenMessagePool> Pool;
    std::unique_ptr<TQenMessageWindow> Message;
    std::unique_ptr<TQenMessageLink> MessageLinkObject;
    std::unique_ptr<TQenSaveSceneLink> SaveSceneLinkObject;
    std::unique_ptr<TQengShopLink> ShopLinkObject;
    std::unique_ptr<TQengNameLink> NameLinkObject;
    std::array<std::unique_ptr<TQenScene>, scSceneCount> SceneObjects;
    bool Destroyed = false;
};

extern TFormQenGameMain* FormQenGameMain;

// The program entry: package check, main form, application run. Answers the exit code.
int RunProgram(std::vector<std::string> words);
