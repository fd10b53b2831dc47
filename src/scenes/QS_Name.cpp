/*
 * Spells an actor's name cell by cell, stores it and returns to the field. The first Update after
 * a Reset runs Setup, which reads the actor, start page and name choice, so these must be set
 * between the two. In each frame the grid moves its cursor first; the scene then runs the command
 * under it or adds the cell's text to the name. Typing and deleting both go through SetName, which
 * keeps the string, its characters and the cursor in step.
 */
#include "scenes/QS_Name.h"

#include <algorithm>

#include "data/Folders.h"
#include "game/QGD_Player.h"
#include "game/QGD_System.h"
#include "graphics/GR_System.h"
#include "graphics/MultiInput.h"
#include "graphics/TesselDraw.h"
#include "platform/CodePage.h"
#include "scenes/FormQenGameMain.h"

TQenNameScene* NameScene = nullptr;

namespace {

using TGrid = std::array<std::string, 2 * NamePageCells>;

// "" an empty cell, " " a space.
const char* const kGrid1252[2][NameRows][NameColumns] = {
    {
        {"A", "B", "C", "D", "E", "a", "b", "c", "d", "e"},
        {"F", "G", "H", "I", "J", "f", "g", "h", "i", "j"},
        {"K", "L", "M", "N", "O", "k", "l", "m", "n", "o"},
        {"P", "Q", "R", "S", "T", "p", "q", "r", "s", "t"},
        {"U", "V", "W", "X", "Y", "u", "v", "w", "x", "y"},
        {"Z", " ", " ", " ", " ", "z", " ", " ", " ", " "},
        {"0", "1", "2", "3", "4", "\xE9", "\xE8", "\xEA", "\xEB", "\xE0"},
        {"5", "6", "7", "8", "9", "\xE2", "\xE4", "\xE7", "\xEF", "\xEE"},
        {" ", " ", " ", " ", " ", " ", "<Spec>", "", "< OK >", ""},
    },
    {
        {"!", "?", ",", ".", "/", "$F", "$G", "$H", "$I", "$J"},
        {":", ";", "(", ")", "@", "$K", "$L", "$M", "$N", " "},
        {"[", "]", "{", "}", "*", "$O", "$P", "$Q", "$R", "$S"},
        {"+", "-", "^", "%", "#", "$T", "$U", "$V", "$W", "$X"},
        {"`", "~", "\"", "'", "=", "$Y", "$Z", " ", " ", " "},
        {"&", "|", "_", "\\", " ", "$C", "$o", "$a", "$b", "$c"},
        {"$s", "$t", "$u", "$v", " ", "$D", "$E", "$p", "$q", "$r"},
        {"$w", "$x", "$y", "$z", " ", "\xE2", "\xE4", "\xE7", "\xEF", "\xEE"},
        {" ", " ", " ", " ", " ", " ", "<Norm>", "", "< OK >", ""},
    },
};

// Under 932 the accented bytes are lead bytes: hiragana and katakana take their cells.
const char* const kKana932[3][5] = {
    {"\x82\xA0", "\x82\xA2", "\x82\xA4", "\x82\xA6", "\x82\xA8"},
    {"\x82\xA9", "\x82\xAB", "\x82\xAD", "\x82\xAF", "\x82\xB1"},
    {"\x83\x41", "\x83\x43", "\x83\x45", "\x83\x47", "\x83\x49"},
};

TGrid MakeGrid(bool kana)
{
    TGrid grid;
    for (int32_t p = 0; p < 2; ++p)
        for (int32_t r = 0; r < NameRows; ++r)
            for (int32_t c = 0; c < NameColumns; ++c)
                grid[static_cast<size_t>(p * NamePageCells + r * NameColumns + c)] = kGrid1252[p][r][c];
    // The first two lines fill cells 65 to 69 and 75 to 79, the right half of rows 6 and 7 on the
    // first page. The third fills 165 to 169, row 7 of the second page.
    if (kana)
        for (int32_t c = 0; c < 5; ++c) {
            grid[static_cast<size_t>(6 * NameColumns + 5 + c)] = kKana932[0][c];
            grid[static_cast<size_t>(7 * NameColumns + 5 + c)] = kKana932[1][c];
            grid[static_cast<size_t>(NamePageCells + 7 * NameColumns + 5 + c)] = kKana932[2][c];
        }
    return grid;
}

int CodePage()
{
    return SystemGraphic ? SystemGraphic->CodePage : 1252;
}

// The mark of an empty place in the name: the full-width low line, or "_" in 1252.
const char* Placeholder()
{
    return CodePage() == 932 ? "\x81\x51" : "_";
}

bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

void PlaySe(const TQenSound& (TQengSystem::*sound)() const)
{
    GameSystem->PlaySound((GameSystem->*sound)());
}

}  // namespace

// Both grids are built on the first call and live until the program ends, so the references that
// Cell returns stay valid after a change of page.
const TGrid& NameGrid(int codePage)
{
    static const TGrid latin = MakeGrid(false);
    static const TGrid kana = MakeGrid(true);
    return codePage == 932 ? kana : latin;
}

// Each piece counts as one character whatever its bytes: "A$Fb" gives "A", "$F" and "b". A "$"
// without a letter after it stands alone.
std::vector<std::string> SplitNameCharacters(const std::string& text, int codePage)
{
    std::vector<std::string> characters;
    for (size_t i = 0; i < text.size();) {
        size_t n = 1;
        if (platform::IsLeadByte(codePage, static_cast<uint8_t>(text[i])) ||
            (text[i] == '$' && i + 1 < text.size() && IsLetter(text[i + 1])))
            n = 2;
        // A lead byte at the very end has no trail: it stands alone.
        n = std::min(n, text.size() - i);
        characters.push_back(text.substr(i, n));
        i += n;
    }
    return characters;
}

// --- the name ---

void TQenNameViewWindow::Open()
{
    Setup(96, 40, 192, 32, false);
    CursorVisible = true;
    LeftMargin = 48;
    TopMargin = 8;
    CursorWidth = 12;
    CursorHeight = 16;
    ItemCount = 1;
    Name.clear();
    Characters.clear();
}

void TQenNameViewWindow::SetName(const std::string& text)
{
    Characters = SplitNameCharacters(text, CodePage());
    // The limit counts characters, not bytes, so six "$" pairs keep all twelve bytes and no pair
    // is cut in half.
    if (Characters.size() > static_cast<size_t>(NameMaxLength))
        Characters.resize(NameMaxLength);
    Name.clear();
    for (const std::string& c : Characters)
        Name += c;
    // Puts the cursor on the first free place: two characters give 48 + 32 = 80. With six it
    // stands at 144, one step past the last place at 128.
    LeftMargin = 48 + 16 * Length();
    Refresh();
}

void TQenNameViewWindow::Refresh()
{
    TQenWindow::Refresh();
    for (int32_t i = 0; i < NameMaxLength; ++i)
        DrawText(48 + 16 * i, 8, i < Length() ? Characters[static_cast<size_t>(i)] : Placeholder(), 0, true);
}

// --- the grid ---

void TQenNameInputWindow::Open()
{
    Setup(32, 72, 256, 160, false);
    LeftMargin = 8;
    TopMargin = 8;
    CursorWidth = 12;
    CursorHeight = 16;
    ItemCount = 1;
    Column = Row = Page = 0;
    SetActive(true);
}

const std::string& TQenNameInputWindow::Cell(int32_t column, int32_t row) const
{
    return NameGrid(CodePage())[static_cast<size_t>(Page * NamePageCells + row * NameColumns + column)];
}

// Column and Row are kept, so after a page command the cursor is still on it: both pages hold
// their commands in the same cells.
void TQenNameInputWindow::SetPage(int32_t page)
{
    Page = page == 1 ? 1 : 0;
    Refresh();
}

void TQenNameInputWindow::Refresh()
{
    TQenWindow::Refresh();
    // A gap of 6 pixels parts the two halves: column 4 is drawn at 104, column 5 at 134.
    // MoveCursorTo repeats this formula, and the two must agree for the cursor to lie on its cell.
    for (int32_t i = 0; i < NameRows; ++i)
        for (int32_t j = 0; j < NameColumns; ++j)
            DrawText(24 * j + (j < 5 ? 8 : 14), 16 * i + 8, Cell(j, i), 0, true);
    DrawCell(0, true);
}

void TQenNameInputWindow::MoveCursorTo(int32_t column, int32_t row)
{
    Column = column;
    Row = row;
    DrawCell(CursorIndex, false);
    LeftMargin = 24 * column + (column < 5 ? 8 : 14);
    TopMargin = 16 * row + 8;
    // Only the command labels begin with "<", so the wider cursor appears on them alone.
    CursorWidth = Cell(column, row).starts_with("<") ? 36 : 12;
    CursorIndex = 0;
    BlinkCounter = 0;
}

void TQenNameInputWindow::Update()
{
    TQenWindow::Update();
    int32_t column = Column, row = Row;
    const bool right = GameInput->IsRepeated(ButtonRight);
    const bool left = GameInput->IsRepeated(ButtonLeft);
    if (GameInput->IsRepeated(ButtonDown))
        row = (row + 1) % NameRows;
    if (GameInput->IsRepeated(ButtonUp))
        row = (row + NameRows - 1) % NameRows;
    if (right)
        column = (column + 1) % NameColumns;
    if (left)
        column = (column + NameColumns - 1) % NameColumns;
    // The only empty cells are columns 7 and 9 of the command row. A sideways move skips them:
    // right from 6 lands on 8, right from 8 wraps to 0. Coming down column 9 gives no sideways
    // direction, so the last test steps left to 8.
    if (Cell(column, row).empty()) {
        if (right)
            column = (column + 1) % NameColumns;
        if (left)
            column = (column + NameColumns - 1) % NameColumns;
        if (Cell(column, row).empty())
            column = (column + NameColumns - 1) % NameColumns;
    }
    if (column != Column || row != Row) {
        PlaySe(&TQengSystem::GetCursorSe);
        MoveCursorTo(column, row);
    }
}

// --- the scene ---

TQenNameScene::TQenNameScene()
{
    NameScene = this;
    FaceSheet.Transparent = true;
    Reset();
}

TQenNameScene::~TQenNameScene()
{
    if (NameScene == this)
        NameScene = nullptr;
}

void TQenNameScene::Reset()
{
    TQenScene::Reset();
    SetupDone = false;
    FaceFrameWindow.Hide();
    ViewWindow.Hide();
    InputWindow.Hide();
    FaceSheet.Clear();
    ActorId = 0;
    StartPage = 0;
    ShowCurrentName = false;
}

void TQenNameScene::Setup()
{
    TQengPlayerItem& actor = *GamePlayer->GetActor(ActorId);
    if (const std::string face = actor.GetFaceName(); !face.empty()) {
        // Faces lie four to a row in 48-pixel cells: index 6 is column 2, row 1, taken from (96,
        // 48). A negative index becomes 0, and the limit on the row keeps the product within 32
        // bits.
        const int32_t index = std::max(actor.GetFaceIndex(), 0);
        FaceSheet.SetSize(48, 48);
        FaceSheet.LoadFromFileAt(FindResourceFile(face, "FaceSet", PictureExtensions), (index % 4) * 48,
                                 std::min(index / 4, 1 << 20) * 48, true);
    }
    GameDraw->Board->Clear();
    GameDraw->Present();
    // Draw shows nothing until this is set, so it comes before the fade in.
    SetupDone = true;
    FaceFrameWindow.Setup(32, 8, 64, 64, false);
    ViewWindow.Open();
    InputWindow.Open();
    InputWindow.SetPage(StartPage);
    ViewWindow.SetName(ShowCurrentName ? actor.GetName() : std::string());
    FadeIn(20);
}

void TQenNameScene::Leave()
{
    FadeOut(20);
    GameDraw->Board->Clear();
    GameDraw->Present();
    Reset();
    GameSystem->SceneCode = scField;
}

void TQenNameScene::Update()
{
    if (!SetupDone)
        Setup();
    FaceFrameWindow.Update();
    ViewWindow.Update();
    InputWindow.Update();
    const int32_t column = InputWindow.Column, row = InputWindow.Row;
    if (GameInput->IsTriggered(ButtonDecision)) {
        if (row == CommandRow && column == ConfirmColumn) {
            PlaySe(&TQengSystem::GetDecisionSe);
            TQengPlayerItem& actor = *GamePlayer->GetActor(ActorId);
            // An empty name is not accepted: the actor's present name is filled in instead, and a
            // second confirm can take it. The return after Leave keeps the cancel check below from
            // acting on a scene already reset.
            if (ViewWindow.Length() > 0) {
                actor.SetName(ViewWindow.Name);
                Leave();
                return;
            }
            ViewWindow.SetName(actor.GetName());
        } else if (row == CommandRow && column == NamePageColumn) {
            PlaySe(&TQengSystem::GetDecisionSe);
            InputWindow.SetPage(1 - InputWindow.Page);
        } else if (ViewWindow.Length() >= NameMaxLength) {
            PlaySe(&TQengSystem::GetBuzzerSe);
        } else {
            PlaySe(&TQengSystem::GetDecisionSe);
            // The cell is split along with the name, so a two-byte cell still adds one character.
            // The sixth character moves the cursor to confirm, ready for the next decision.
            ViewWindow.SetName(ViewWindow.Name + InputWindow.Cell(column, row));
            if (ViewWindow.Length() >= NameMaxLength)
                InputWindow.MoveCursorTo(ConfirmColumn, CommandRow);
        }
    }
    if (GameInput->IsTriggered(ButtonCancel)) {
        PlaySe(&TQengSystem::GetCancelSe);
        // Rebuilds the name without its last character, which removes both bytes of a pair at
        // once. On an empty name only the sound is played.
        if (ViewWindow.Length() > 0) {
            std::string shorter;
            for (int32_t i = 0; i + 1 < ViewWindow.Length(); ++i)
                shorter += ViewWindow.Characters[static_cast<size_t>(i)];
            ViewWindow.SetName(shorter);
        }
    }
}

void TQenNameScene::Draw()
{
    if (!SetupDone)
        return;
    auto& board = *GameDraw->Board;
    const TRgbColor c = SystemGraphic ? SystemGraphic->GetBackgroundColor() : TRgbColor{};
    board.FillRect({0, 0, board.GetWidth(), board.GetHeight()}, RGB(c.Red, c.Green, c.Blue));
    FaceFrameWindow.Draw();
    ViewWindow.Draw();
    InputWindow.Draw();
    // An actor without a face leaves the sheet empty and only the frame shows. At (40, 16) the
    // face has 8 pixels of room on each side of the 64-pixel frame.
    if (FaceSheet.Width > 0)
        board.Draw(40, 16, FaceSheet, FaceSheet.BoundsRect());
}
