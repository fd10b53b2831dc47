/*
 * Checks the run-time events of a map: which page is in force, what starts an event, how events
 * move by themselves and what a saved event list restores. A test first describes events and pages
 * in the map file, then calls BuildEvents to make the run-time events from them, and drives those
 * with Frame() or direct calls. Switches and variables live in the system state, and a change made
 * there directly reaches an event when its page is selected again, through RefreshPages or
 * SelectPage.
 */
#include <gtest/gtest.h>

#include "MapWorldFixture.h"
#include "game/QGD_ScriptCodes.h"

namespace {

class MapEventTest : public MapWorldFixture {
protected:
    // The base set-up must come first, since it creates the system state whose switches and
    // variables are sized here.
    void SetUp() override
    {
        MapWorldFixture::SetUp();
        GameSystem->ResizeSwitches(10);
        GameSystem->ResizeVariables(10);
    }
    // An event whose page has no command besides the end marker is not started, so trigger tests
    // need at least this one line.
    static void GiveScript(TQenEventPageItem& page) { page.Lines.AddLine(cmMessage, 0, "Hello"); }
};

TEST_F(MapEventTest, PagesFollowTheirConditions)
{
    TQenEventItem& e = AddFileEvent(1, 2, 2, 2);
    Page(e, 1).GraphicName = "First";
    Page(e, 1).Direction = dirLeft;
    TQenEventPageItem& second = Page(e, 2);
    // Page 1 has no condition and keeps holding, yet page 2 takes over once switch 1 is on: the
    // page with the higher id wins.
    second.Condition->Flags = TQenEventCondition::cndSwitchA;
    second.Condition->SwitchA = 1;
    second.GraphicName = "Second";
    second.Direction = dirUp;
    // Animation type 4 locks the facing, and going back to page 1 has to release it again.
    second.AnimationType = 4;
    BuildEvents();
    TQengEventItem& ev = *Map->Events->FindById(1);
    EXPECT_EQ(ev.CurrentPageId(), 1);
    EXPECT_EQ(ev.Facing, dirLeft);

    GameSystem->SetSwitch(1, 1);
    Map->Events->RefreshPages();
    EXPECT_EQ(ev.CurrentPageId(), 2);
    EXPECT_EQ(ev.GraphicName, "Second");
    EXPECT_TRUE(ev.FacingLocked);
    GameSystem->SetSwitch(1, 0);
    Map->Events->RefreshPages();
    EXPECT_EQ(ev.CurrentPageId(), 1);
    EXPECT_EQ(ev.GraphicName, "First");
    EXPECT_EQ(ev.Direction, dirLeft);
    EXPECT_FALSE(ev.FacingLocked);

    // Every page failing: through, not started, position kept.
    Page(e, 1).Condition->Flags = TQenEventCondition::cndVariable;
    Page(e, 1).Condition->VariableID = 3;
    Page(e, 1).Condition->Operator = 3;  // greater
    Page(e, 1).Condition->VariableValue = 5;
    ev.SetPosition(1, 4, 4);
    Map->Events->RefreshPages();
    EXPECT_EQ(ev.CurrentPageId(), 0);
    EXPECT_TRUE(ev.Through);
    EXPECT_EQ(ev.GetTrigger(), 5);
    EXPECT_EQ(ev.X, 4);
    // 6 is greater than 5, so page 1 holds again.
    GameSystem->SetVariable(3, 6);
    Map->Events->RefreshPages();
    EXPECT_EQ(ev.CurrentPageId(), 1);
}

TEST_F(MapEventTest, ComparisonsOfTheVariableCondition)
{
    struct Case {
        int32_t op, a, b;
        bool fails;
    };
    // The result is true when the condition does not hold. The operators from 0 to 5 are equal, at
    // least, at most, greater, less and different, each tried once on either side.
    for (const Case c : {Case{0, 3, 3, false}, Case{0, 3, 4, true}, Case{1, 4, 4, false}, Case{1, 3, 4, true},
                         Case{2, 4, 4, false}, Case{2, 5, 4, true}, Case{3, 4, 4, true}, Case{3, 5, 4, false},
                         Case{4, 4, 4, true}, Case{4, 3, 4, false}, Case{5, 4, 4, true}, Case{5, 3, 4, false}})
        EXPECT_EQ(TQengEventItem::CompareFails(c.op, c.a, c.b), c.fails) << c.op << " " << c.a << " " << c.b;
}

TEST_F(MapEventTest, StartsByTrigger)
{
    TQenEventItem& empty = AddFileEvent(1, 2, 2);
    Page(empty, 1).Trigger = TQengEventItem::trgAutoStart;
    TQenEventItem& auto2 = AddFileEvent(2, 5, 2);
    Page(auto2, 1).Trigger = TQengEventItem::trgAutoStart;
    GiveScript(Page(auto2, 1));
    TQenEventItem& touch = AddFileEvent(3, 4, 5);
    Page(touch, 1).Trigger = TQengEventItem::trgEventTouch;
    Page(touch, 1).Layer = 1;
    GiveScript(Page(touch, 1));
    BuildEvents();
    Frame();
    EXPECT_FALSE(Map->Events->FindById(1)->StartRequested) << "a script of the end marker alone";
    EXPECT_TRUE(Map->Events->FindById(2)->StartRequested);
    EXPECT_TRUE(Map->Events->FindById(2)->Halted);

    // Stepping into the party starts an event-touch event, which turns to the party.
    TQengEventItem& ev = *Map->Events->FindById(3);
    Party->TQengCharacter::SetPosition(1, 4, 4);
    // Turned away first, so that facing up afterwards must come from the refused step.
    ev.Direction = ev.Facing = dirLeft;
    ev.Step(dirUp);
    EXPECT_EQ(ev.Y, 5);
    EXPECT_TRUE(ev.StartRequested);
    EXPECT_EQ(ev.Facing, dirUp);
    EXPECT_FALSE(ev.ActionKey);

    // Nothing starts while the map interpreter runs a script.
    ev.StartRequested = false;
    const TQenEventScriptList script;
    // Starting the interpreter is enough for it to count as running, even with an empty script.
    MapScripter->Start(0, script);
    ev.Step(dirUp);
    EXPECT_FALSE(ev.StartRequested);
}

TEST_F(MapEventTest, AutonomousMovers)
{
    TQenEventItem& v = AddFileEvent(1, 3, 3);
    Page(v, 1).MoveType = 2;
    Page(v, 1).Frequency = 8;
    Page(v, 1).Direction = dirLeft;
    TQenEventItem& r = AddFileEvent(2, 7, 0);
    Page(r, 1).MoveType = 1;
    Page(r, 1).Frequency = 8;
    BuildEvents();
    TQengEventItem& vertical = *Map->Events->FindById(1);
    Frame();
    EXPECT_EQ(vertical.Direction, dirDown) << "a vertical mover facing left starts down";
    EXPECT_EQ(vertical.Y, 4);

    // Blocked below: after 20 frames past the table value it turns around.
    while (vertical.Remaining > 0)
        Frame();
    File->UpperLayer->SetTile(3, 5, Wall);
    int32_t frames = 0;
    // The cell changes as soon as the step starts, so the frame that turns the event up also puts
    // it on row 3, as checked below.
    while (vertical.Direction != dirUp && frames < 100) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 21);  // the wait counter reaches 0 + 20 in the 21st frame
    EXPECT_EQ(vertical.Y, 3);

    // A random mover: in 2 of 10 decisions it stays, the rest it tries a step.
    TQengEventItem& random = *Map->Events->FindById(2);
    int32_t waits = 0, decisions = 0;
    // The four cells around (7, 4) are open, so a character without a move has chosen to stay.
    // With the fixture's fixed random seed the count repeats from run to run.
    for (int i = 0; i < 2000; ++i) {
        random.SetPosition(1, 7, 4);
        // A counter at its threshold makes a decision due, and one below 10 afterwards tells that
        // a new wait has begun.
        random.WaitCounter = random.WaitThreshold = 10;
        random.UpdatedThisFrame = false;
        random.DecideMove();
        ++decisions;
        waits += random.Remaining == 0 && random.WaitCounter < 10;
    }
    // The tolerance accepts 340 to 460 stays out of 2000 around the expected 400.
    EXPECT_NEAR(waits * 10.0 / decisions, 2.0, 0.3);
}

TEST_F(MapEventTest, OwnRouteAndSwitchCommands)
{
    GameSystem->ResizeSwitches(10);
    TQenEventItem& e = AddFileEvent(1, 1, 1, 2);
    TQenEventPageItem& first = Page(e, 1);
    first.MoveType = 6;
    first.Frequency = 8;
    // Step right, turn switch 2 on, step right. The switch brings in page 2 before the last step,
    // so the event stops at column 2 rather than 3.
    first.MoveRoute->AddCommand(1);
    first.MoveRoute->AddCommand(TQenMoveRouteItem::SwitchOn).SwitchID = 2;
    first.MoveRoute->AddCommand(1);
    Page(e, 2).Condition->Flags = TQenEventCondition::cndSwitchA;
    Page(e, 2).Condition->SwitchA = 2;
    BuildEvents();
    TQengEventItem& ev = *Map->Events->FindById(1);
    for (int i = 0; i < 40 && ev.CurrentPageId() == 1; ++i)
        Frame();
    EXPECT_EQ(ev.CurrentPageId(), 2) << "the switch command changed the page";
    EXPECT_EQ(ev.OwnRouteIndex, 0);
    EXPECT_EQ(ev.X, 2);

    // A damaged save's route position before the start runs the route from its start.
    GameSystem->SetSwitch(2, 0);
    // With switch 2 off again, selecting the page brings back page 1 and its route.
    ev.SelectPage();
    ASSERT_EQ(ev.CurrentPageId(), 1);
    ev.OwnRouteIndex = -4;
    TMemoryStream stream;
    ev.SaveToStream(stream);
    stream.SetPosition(0);
    ev.LoadFromStream(stream);
    EXPECT_EQ(ev.OwnRouteIndex, 0);
    // Reaching column 3 shows that the first command, the step, ran; starting at the second would
    // have switched the page instead.
    for (int i = 0; i < 20 && ev.X == 2; ++i)
        Frame();
    EXPECT_EQ(ev.X, 3);
}

TEST_F(MapEventTest, ListLookupsAndSavedList)
{
    AddFileEvent(4, 1, 1);
    AddFileEvent(9, 2, 1);
    BuildEvents();
    // Indexes count from 0 in list order, while FindById takes the event's own id. Both throw for
    // a missing entry instead of returning null.
    EXPECT_EQ(Map->Events->GetByIndex(1)->ID, 9);
    EXPECT_THROW(Map->Events->FindById(5), Exception);
    EXPECT_THROW(Map->Events->GetByIndex(2), Exception);
    EXPECT_THROW(Map->Events->GetByIndex(-1), Exception);

    Map->Events->FindById(4)->SetPosition(1, 6, 6);
    TMemoryStream stream;
    Map->Events->SaveToStream(stream);
    // Rebuilding puts event 4 back at its file position, so column 6 can later come from the
    // stream alone.
    BuildEvents();
    // A save of another edit of the map file: the list stays as built.
    Party->MapSaveCounter = 3;
    File->SaveCount = 4;
    stream.SetPosition(0);
    Map->Events->LoadFromStream(stream);
    EXPECT_EQ(Map->Events->FindById(4)->X, 1);
    // The saved list is taken over when the party's counter equals the file's save count, here 3
    // and 3.
    File->SaveCount = 3;
    stream.SetPosition(0);
    Map->Events->LoadFromStream(stream);
    EXPECT_EQ(Map->Events->FindById(4)->X, 6);
    EXPECT_EQ(Map->Events->FindById(4)->CurrentPageId(), 1);
}

}  // namespace
