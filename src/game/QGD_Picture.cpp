/*
 * Keeps a current value and a target for each picture's place, zoom, tone and transparency, and
 * walks the first toward the second. Show sets both alike and loads the image, Move sets new
 * targets with a frame count, Update takes one step per call, and Draw combines the current values
 * with the screen's shake and flash. The catalogue keeps ids 1..50 present at all times, because
 * its loops go through GetPicture, which throws on a gap. Map scrolling shifts position and target
 * together, so a move under way keeps its course.
 */
#include "game/QGD_Picture.h"

#include <algorithm>
#include <cmath>

#include "data/Folders.h"
#include "game/QGD_Screen.h"
#include "graphics/TesselBoard.h"
#include "graphics/TesselSheet.h"

TQengPicture* GamePicture = nullptr;

namespace {
// A value read from a save that is no finite number takes its default.
void Finite(double& value, double fallback)
{
    // Infinity or NaN would otherwise survive each later step toward a target.
    if (!std::isfinite(value))
        value = fallback;
}

int32_t RoundInt(double value)
{
    // Clamped first because a double beyond the integer range has no valid conversion. Halves
    // round away from zero, so 2.5 gives 3 and -2.5 gives -3.
    return static_cast<int32_t>(std::lround(std::clamp(value, -1e9, 1e9)));
}

// Covers 1/n of the remaining distance. With n falling by one per call the motion is even: from 0
// to 100 with n = 4, 3, 2, 1 the value is 25, 50, 75, 100. n must be at least 1, and 1 lands on
// the target.
void StepToward(double& value, double target, int32_t n)
{
    value += (target - value) / n;
}
}  // namespace

TQengPictureItem::TQengPictureItem(int32_t id)
    : TCatalogItem(id), SheetA(std::make_unique<TTesselSheet>()), SheetB(std::make_unique<TTesselSheet>())
{
    SheetA->AutoSize = true;
    SheetB->AutoSize = true;
    Clear();
}

TQengPictureItem::~TQengPictureItem() = default;

// The defaults equal the values Clear sets. Change both together, since a value equal to its
// default may be left out of the save.
void TQengPictureItem::DescribeField(int32_t id, TCatalogVarData& field, bool)
{
    switch (id) {
    case 1: field.SetString(&PictureName, true); break;
    case 2: field.SetDouble(&StartX, 0); break;
    case 3: field.SetDouble(&StartY, 0); break;
    case 4: field.SetDouble(&X, 0); break;
    case 5: field.SetDouble(&Y, 0); break;
    case 6: field.SetBoolean(&MovesWithMap, false); break;
    case 7: field.SetDouble(&Magnify, 100); break;
    case 8: field.SetDouble(&TopTransparency, 0); break;
    case 9: field.SetBoolean(&TransparentColor, false); break;
    case 11: field.SetDouble(&Red, 100); break;
    case 12: field.SetDouble(&Green, 100); break;
    case 13: field.SetDouble(&Blue, 100); break;
    case 14: field.SetDouble(&Saturation, 100); break;
    case 15: field.SetInteger(&Effect, 0); break;
    case 16: field.SetDouble(&Power, 0); break;
    case 18: field.SetDouble(&BottomTransparency, 0); break;
    case 31: field.SetDouble(&TargetX, 0); break;
    case 32: field.SetDouble(&TargetY, 0); break;
    case 33: field.SetInteger(&TargetMagnify, 100); break;
    case 34: field.SetInteger(&TargetTopTransparency, 0); break;
    case 35: field.SetInteger(&TargetBottomTransparency, 0); break;
    case 41: field.SetInteger(&TargetRed, 100); break;
    case 42: field.SetInteger(&TargetGreen, 100); break;
    case 43: field.SetInteger(&TargetBlue, 100); break;
    case 44: field.SetInteger(&TargetSaturation, 100); break;
    case 46: field.SetInteger(&TargetPower, 0); break;
    case 51: field.SetInteger(&FramesLeft, 0); break;
    case 52: field.SetDouble(&Angle, 0); break;
    case 53: field.SetInteger(&WaverPhase, 0); break;
    default: break;
    }
}

// Resets the values only; the sheets keep their pixels until Erase or LoadImage changes them.
void TQengPictureItem::Clear()
{
    PictureName.clear();
    StartX = StartY = X = Y = 0;
    MovesWithMap = false;
    Magnify = 100;
    TopTransparency = BottomTransparency = 0;
    TransparentColor = false;
    Red = Green = Blue = Saturation = 100;
    Effect = 0;
    Power = 0;
    TargetX = TargetY = 0;
    TargetMagnify = 100;
    TargetTopTransparency = TargetBottomTransparency = 0;
    TargetRed = TargetGreen = TargetBlue = TargetSaturation = 100;
    TargetPower = 0;
    FramesLeft = 0;
    Angle = 0;
    WaverPhase = 0;
}

void TQengPictureItem::LoadFromStream(TMemoryStream& stream)
{
    TCatalogItem::LoadFromStream(stream);
    for (double* v : {&StartX, &StartY, &X, &Y, &TopTransparency, &BottomTransparency, &Power, &TargetX, &TargetY,
             &Angle})
        Finite(*v, 0);
    for (double* v : {&Magnify, &Red, &Green, &Blue, &Saturation})
        Finite(*v, 100);
    // Frames beyond a continuous move's length are damaged; the angle stays in whole turns.
    FramesLeft = std::max(FramesLeft, 0);
    Angle = std::fmod(Angle, 256.0);
    // The save holds only the picture's name, so the pixels are read again from its file.
    LoadImage();
}

void TQengPictureItem::Show(const std::string& name, double x, double y, bool movesWithMap, double magnify,
    double topTransparency, double bottomTransparency, bool transparentColor, double red, double green, double blue,
    double saturation, int32_t effect, double power)
{
    PictureName = name;
    X = StartX = x;
    Y = StartY = y;
    MovesWithMap = movesWithMap;
    Magnify = magnify;
    TopTransparency = topTransparency;
    BottomTransparency = bottomTransparency;
    TransparentColor = transparentColor;
    Red = red;
    Green = green;
    Blue = blue;
    Saturation = saturation;
    Effect = effect;
    // Update takes a power of 1 or more without an effect for a rotation still finishing its turn,
    // so it must be 0 here.
    Power = effect == 0 ? 0 : power;
    // With targets equal to the current values and no frames left, Update leaves the picture at
    // rest.
    TargetX = X;
    TargetY = Y;
    // Apart from the place, targets are whole numbers, so the first Update settles a fraction: a
    // zoom of 50.4 becomes 50.
    TargetMagnify = RoundInt(Magnify);
    TargetTopTransparency = RoundInt(TopTransparency);
    TargetBottomTransparency = RoundInt(BottomTransparency);
    TargetRed = RoundInt(Red);
    TargetGreen = RoundInt(Green);
    TargetBlue = RoundInt(Blue);
    TargetSaturation = RoundInt(Saturation);
    TargetPower = RoundInt(Power);
    FramesLeft = 0;
    Angle = 0;
    WaverPhase = 0;
    LoadImage();
}

void TQengPictureItem::Move(double x, double y, int32_t magnify, int32_t topTransparency, int32_t bottomTransparency,
    int32_t red, int32_t green, int32_t blue, int32_t saturation, int32_t effect, int32_t power, int32_t frames)
{
    if (MovesWithMap) {
        // The given place is relative to where the map has carried the last target.
        StartX = X;
        StartY = Y;
        // The remainder of an unfinished move is added to the given place. Once the last move has
        // ended it is 0 and the target is simply x.
        TargetX = x + (TargetX - X);
        TargetY = y + (TargetY - Y);
    } else {
        TargetX = x;
        TargetY = y;
    }
    TargetMagnify = magnify;
    TargetTopTransparency = topTransparency;
    TargetBottomTransparency = bottomTransparency;
    TargetRed = red;
    TargetGreen = green;
    TargetBlue = blue;
    TargetSaturation = saturation;
    // The same effect eases to its new power, while a different one starts at full power at once.
    // Switching off differs by effect: the waver keeps Effect at 2 while its power falls, and the
    // rotation keeps its power while Effect becomes 0, which Update recognises.
    if (effect == Effect && effect != 0) {
        TargetPower = power;
    } else if (Effect == 2 && effect == 0) {
        TargetPower = 0;  // the waver fades out
    } else if (Effect == 1 && effect == 0) {
        Effect = 0;  // the rotation finishes its turn
    } else if (effect != 0) {
        Effect = effect;
        Power = power;
        TargetPower = power;
    }
    // With 4 frames the targets are reached on the fourth Update; 0 and 1 both reach them on the
    // next.
    FramesLeft = std::max(frames, 0);
}

// Draw skips a sheet without width, and the cleared name stops LoadImage from bringing the picture
// back after a load. The other values stay until the next Show.
void TQengPictureItem::Erase()
{
    PictureName.clear();
    SheetA->SetSize(0, 0);
    SheetB->SetSize(0, 0);
}

void TQengPictureItem::LoadImage()
{
    if (PictureName.empty())
        return;
    const std::string path = FindResourceFile(PictureName, "Picture", PictureExtensions);
    // Both sheets receive the whole image. Unless it is split below, only SheetA is drawn.
    SheetA->LoadFromFile(path, true);
    SheetB->LoadFromFile(path, true);
    SheetA->Transparent = TransparentColor;
    SheetB->Transparent = TransparentColor;
    if (TransparentColor) {
        // Each sheet blanks the half that the other shows, so the halves can have separate
        // opacities. An odd height gives the extra row to the bottom: 101 rows split into 50 and
        // 51.
        const int32_t half = SheetA->Height / 2;
        SheetB->FillRect({0, 0, SheetB->Width, half}, 0);
        SheetA->FillRect({0, half, SheetA->Width, SheetA->Height}, 0);
    }
}

void TQengPictureItem::Update()
{
    // Lowered before n is taken, so the last frame of a move has n = 1 and lands exactly on the
    // targets.
    if (FramesLeft > 0)
        --FramesLeft;
    const int32_t n = FramesLeft + 1;
    StepToward(X, TargetX, n);
    StepToward(Y, TargetY, n);
    StepToward(Magnify, TargetMagnify, n);
    StepToward(TopTransparency, TargetTopTransparency, n);
    StepToward(BottomTransparency, TargetBottomTransparency, n);
    StepToward(Red, TargetRed, n);
    StepToward(Green, TargetGreen, n);
    StepToward(Blue, TargetBlue, n);
    StepToward(Saturation, TargetSaturation, n);
    switch (Effect) {
    case 0:
        // The lower bound keeps the division below from dividing by zero.
        if (Power >= 1) {
            // A rotation switched off: it goes on until its turn is complete.
            const int32_t m = 256 / static_cast<int32_t>(std::min(Power, 256.0));
            // Turning goes on while more frames remain than a full turn takes, or until the angle
            // returns to 0. At power 64 a turn takes 4 frames; with no frames left and the angle
            // at 128 it goes to 192, then reaches 256, is set to 0 and stays there.
            if (m < FramesLeft || Angle > 0) {
                Angle = std::fmod(Angle, 256.0) + Power;
                if (m >= FramesLeft && Angle >= 256)
                    Angle = 0;
            }
        }
        break;
    case 1:
        StepToward(Power, TargetPower, n);
        // Wraps after a full turn: 250 plus 10 gives 4.
        Angle = std::fmod(Angle + Power, 256.0);
        break;
    case 2:
        StepToward(Power, TargetPower, n);
        // Added unsigned and masked, so the phase never overflows or turns negative. Draw uses its
        // low 8 bits, so the wave repeats every 32 updates.
        WaverPhase = static_cast<int32_t>((static_cast<uint32_t>(WaverPhase) + 8) & 0x7FFFFFFF);
        break;
    default: break;
    }
}

void TQengPictureItem::Draw(TTesselBoard& board)
{
    // Testing one sheet is enough, because both are loaded and emptied together.
    if (SheetB->Width <= 0)
        return;
    const TQengScreen* screen = GameScreen;
    const int32_t flashRed = screen ? screen->FlashRed : 0;
    const int32_t flashGreen = screen ? screen->FlashGreen : 0;
    const int32_t flashBlue = screen ? screen->FlashBlue : 0;
    const int32_t flashLevel = screen ? screen->GetFlashIntensity() : 0;
    const int32_t shakeX = screen ? screen->ShakeX : 0;
    const int32_t shakeY = screen ? screen->ShakeY : 0;
    // Turns percent transparency into 0..255 opacity: 0 gives 255, 50 gives 128 and 100 gives 0.
    // Values outside the range are clamped.
    auto opacity = [](double transparency) {
        return std::clamp(RoundInt(255 - transparency * 255 / 100), 0, 255);
    };
    SheetA->Opacity = opacity(TopTransparency);
    SheetB->Opacity = opacity(BottomTransparency);
    for (TTesselSheet* sheet : {SheetA.get(), SheetB.get()})
        sheet->Control2->SetAll(RoundInt(Red), RoundInt(Green), RoundInt(Blue), RoundInt(Saturation), flashRed,
            flashGreen, flashBlue, flashLevel, true);
    // The shake is added only for drawing, so it never builds up in X or Y.
    const int32_t cx = RoundInt(X) + shakeX;
    const int32_t cy = RoundInt(Y) + shakeY;
    const double zoom = std::clamp(Magnify, 0.0, 100000.0) / 100;
    // The mask wraps negative angles and a rounded 256 as well: -64 becomes 192 and 256 becomes 0.
    const int32_t angle = RoundInt(Angle) & 255;
    auto drawSheet = [&](TTesselSheet& sheet) {
        const TRect source = sheet.BoundsRect();
        const int32_t halfW = sheet.Width / 2;
        const int32_t halfH = sheet.Height / 2;
        // A nonzero angle without an effect is a rotation finishing its turn, so it still takes
        // the rotating path below. Effect numbers other than 0, 1 and 2 draw nothing.
        if (Effect == 0 && angle == 0)
            board.ZoomDraw(cx, cy, sheet, source, halfW, halfH, zoom);
        else if (Effect == 1 || Effect == 0)
            board.RotateDraw(cx, cy, sheet, source, halfW, halfH, static_cast<uint8_t>(angle), zoom);
        else if (Effect == 2)
            board.WaveDraw(cx, cy, sheet, source, halfW, halfH, RoundInt(Power * 4), 32,
                static_cast<uint8_t>(WaverPhase & 255), zoom);
    };
    drawSheet(*SheetA);
    if (TransparentColor)
        drawSheet(*SheetB);
}

TQengPicture::TQengPicture()
{
    Reset();
}

void TQengPicture::Reset()
{
    Clear();
    for (int32_t id = 1; id <= PictureCount; ++id)
        GetOrAddItem(id);
}

TQengPictureItem& TQengPicture::GetPicture(int32_t id) const
{
    // Ids come from scripts and saves: one outside 1..50 is refused in every build.
    TQengPictureItem* picture = id >= 1 && id <= PictureCount ? FindItem(id) : nullptr;
    if (!picture)
        throw EListError(id);
    return *picture;
}

void TQengPicture::UpdateAll()
{
    for (int32_t id = 1; id <= PictureCount; ++id)
        GetPicture(id).Update();
}

// Drawn in ascending order, so a higher id covers a lower one where they overlap.
void TQengPicture::DrawAll(TTesselBoard& board)
{
    for (int32_t id = 1; id <= PictureCount; ++id)
        GetPicture(id).Draw(board);
}

// The items remain in the catalogue, so their ids stay valid for GetPicture.
void TQengPicture::EraseAll()
{
    for (int32_t id = 1; id <= PictureCount; ++id)
        GetPicture(id).Erase();
}

// Start, current and target move by the same amount, which leaves the remaining distance of a
// running move unchanged. Pictures not tied to the map keep their place on the screen.
void TQengPicture::Shift(double dx, double dy)
{
    for (int32_t id = 1; id <= PictureCount; ++id) {
        TQengPictureItem& p = GetPicture(id);
        if (!p.MovesWithMap)
            continue;
        p.X += dx;
        p.TargetX += dx;
        p.StartX += dx;
        p.Y += dy;
        p.TargetY += dy;
        p.StartY += dy;
    }
}

void TQengPicture::FollowScrollLeft(int32_t d)
{
    // Divided as a double to keep parts of a pixel: d = 8 moves the pictures half a pixel to the
    // right. The opposite direction negates the shift.
    Shift(d / 16.0, 0);
}

void TQengPicture::FollowScrollRight(int32_t d)
{
    Shift(-d / 16.0, 0);
}

void TQengPicture::FollowScrollUp(int32_t d)
{
    Shift(0, d / 16.0);
}

void TQengPicture::FollowScrollDown(int32_t d)
{
    Shift(0, -d / 16.0);
}

void TQengPicture::LoadFromStream(TMemoryStream& stream)
{
    try {
        TCatalog::LoadFromStream(stream);
    } catch (...) {
        // Fresh pictures rather than an empty list: every caller relies on ids 1..50.
        Reset();
        throw;
    }
    // Pictures of other ids are dropped without renumbering the rest.
    std::erase_if(Items, [](const auto& item) { return item->ID < 1 || item->ID > PictureCount; });
    // Adds pictures for ids the save did not contain and leaves the loaded ones as they are.
    for (int32_t id = 1; id <= PictureCount; ++id)
        GetOrAddItem(id);
}
