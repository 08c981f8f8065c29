// The selection of pairs and the commands over it: Ctrl+click, deleting the
// selected pairs, copying a line to the other view, nudging with the arrow
// keys; each one step in the history, and nothing recorded when nothing
// changes.

#include <gtest/gtest.h>

#include <vector>

#include "editing/paireditor.h"
#include "editing/selectioncommands.h"
#include "model/projectedits.h"
#include "model/vectorfile.h"
#include "tests/support/testutil.h"

using namespace zeltra;

namespace {

struct QuietHost : EditorHost {
    void SetStatusText(std::string_view) override {}
    void UpdateView(View, const ViewUpdate&) override {}
    void EditPairParameters(RadaVektoru&) override {}
    PairParameters NewPairParameters() const override { return {1, 2, 0.5f}; }
    std::int32_t ToolMode() const override { return emEdit; }
    void AskForStartImage() override {}
};

struct Fixture : ::testing::Test {
    Project p;
    QuietHost host;
    PairEditor editor{p, host};
    void SetUp() override {
        p.SetStartImage(MemoryStream(test::CoordinateBmp(40, 30)));
        p.Mode = emEdit;
        // Three pairs; the list's head is the newest (position 0).
        add({5, 5}, {15, 5}, {6, 20}, {16, 20});
        add({5, 10}, {15, 10}, {6, 25}, {16, 25});
        add({20, 2}, {30, 2}, {21, 12}, {31, 12});
        p.history.Clear();
    }
    void add(souradnice sp, souradnice sq, souradnice ep, souradnice eq) {
        RadaVektoru pair(vektor(sp, sq), vektor(ep, eq), nullptr);
        p.history.Do(p, PairAddition(PairValues::Of(pair)));
    }
    RadaVektoru& at(int i) {
        RadaVektoru* r = p.Pairs;
        while (i-- > 0) r = r->Next;
        return *r;
    }
    int count() const {
        int n = 0;
        for (const RadaVektoru* r = p.Pairs; r; r = r->Next) ++n;
        return n;
    }
};

TEST_F(Fixture, CtrlClickTogglesAndPositionsFollowTheList) {
    EXPECT_TRUE(editor.ToggleSelectionAt(View::Start, 10, 5));    // pair at 2
    EXPECT_TRUE(editor.ToggleSelectionAt(View::End, 25, 12));     // pair at 0
    EXPECT_FALSE(editor.ToggleSelectionAt(View::Start, 39, 29));  // nothing there
    EXPECT_EQ(editor.Selection().Positions(p.Pairs), (std::vector<int>{0, 2}));
    EXPECT_TRUE(editor.ToggleSelectionAt(View::Start, 10, 5));
    EXPECT_EQ(editor.Selection().Positions(p.Pairs), (std::vector<int>{0}));
    editor.Selection().SelectAll(p.Pairs);
    EXPECT_EQ(editor.Selection().Count(p.Pairs), 3);
    // A drag under way keeps the selection as it is.
    editor.Press(View::Start, MouseButton::Left, 5, 5);
    ASSERT_TRUE(editor.Dragging());
    EXPECT_FALSE(editor.ToggleSelectionAt(View::Start, 10, 5));
    EXPECT_EQ(editor.Selection().Count(p.Pairs), 3);
}

TEST_F(Fixture, DeletingTheSelectionIsOneStepAndUndoesWhole) {
    const std::vector<std::uint8_t> before = SerializePairs(p.Pairs);
    RadaVektoru& kept = at(1);
    EXPECT_TRUE(DeletePairs(p, {2, 0, 0, 7}));  // repeats and a position past the end ignored
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(p.Pairs, &kept);
    EXPECT_EQ(p.history.UndoCount(), 1u);
    EXPECT_EQ(p.history.UndoName(), edit_names::kDeleteSelected);
    p.history.Undo(p);
    EXPECT_EQ(SerializePairs(p.Pairs), before);
    // Nothing selected: nothing deleted, nothing recorded.
    p.history.Clear();
    EXPECT_FALSE(DeletePairs(p, {}));
    EXPECT_FALSE(DeletePairs(p, {5, -1}));
    EXPECT_EQ(p.history.UndoCount(), 0u);
    EXPECT_EQ(count(), 3);
}

TEST_F(Fixture, SelectionForgetsPairsAnUndoTookOut) {
    add({1, 1}, {2, 2}, {1, 1}, {2, 2});
    editor.Selection().SelectAll(p.Pairs);
    p.history.Undo(p);
    editor.HistoryStepped();
    EXPECT_EQ(editor.Selection().Positions(p.Pairs), (std::vector<int>{0, 1, 2}));
    // Made again (maybe at the same address), the pair is not selected.
    p.history.Redo(p);
    editor.HistoryStepped();
    EXPECT_EQ(editor.Selection().Positions(p.Pairs), (std::vector<int>{1, 2, 3}));
}

TEST_F(Fixture, CopyLineGivesTheOtherViewThisViewsLine) {
    ASSERT_TRUE(CopyLinesToOtherView(p, {0, 2}, View::Start));
    EXPECT_EQ(at(0).EndVec.P.x, 20);
    EXPECT_EQ(at(0).EndVec.Q.y, 2);
    EXPECT_EQ(at(0).EndVec.Dx, 10);  // derived fields follow
    EXPECT_EQ(at(2).EndVec.P.y, 5);
    EXPECT_EQ(at(1).EndVec.P.y, 25);  // not selected
    EXPECT_EQ(p.history.UndoCount(), 1u);
    // Copying again changes nothing and records nothing; nor does no pair.
    EXPECT_FALSE(CopyLinesToOtherView(p, {0, 2}, View::End));
    EXPECT_FALSE(CopyLinesToOtherView(p, {}, View::End));
    EXPECT_EQ(p.history.UndoCount(), 1u);
    p.history.Undo(p);
    EXPECT_EQ(at(0).EndVec.P.x, 21);
    EXPECT_EQ(at(2).EndVec.P.y, 20);
    // From the end view the start line follows.
    ASSERT_TRUE(CopyLinesToOtherView(p, {1}, View::End));
    EXPECT_EQ(at(1).StartVec.P.x, 6);
    EXPECT_EQ(at(1).StartVec.P.y, 25);
}

TEST_F(Fixture, ParametersOfSeveralPairsChangeOnlyWhereGiven) {
    at(0).ParamA = 20, at(0).ParamB = 1, at(0).ParamP = 0.5f;
    at(1).ParamA = 20, at(1).ParamB = 2, at(1).ParamP = 0.5f;
    at(2).ParamA = 30, at(2).ParamB = 1, at(2).ParamP = 0.5f;
    const PartialParameters two = SharedParameters(p, {0, 1});
    EXPECT_EQ(two.A, 20.0f);
    EXPECT_FALSE(two.B);
    EXPECT_EQ(two.P, 0.5f);
    const PartialParameters all = SharedParameters(p, {0, 1, 2, 9});
    EXPECT_FALSE(all.A);
    EXPECT_FALSE(all.B);
    EXPECT_EQ(all.P, 0.5f);
    EXPECT_FALSE(SharedParameters(p, {}).A);
    // Only A given: B and P stay each pair's own, in one step.
    ASSERT_TRUE(SetPairParameters(p, {0, 1, 2}, {7.0f, std::nullopt, std::nullopt}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(at(i).ParamA, 7) << i;
    EXPECT_EQ(at(0).ParamB, 1);
    EXPECT_EQ(at(1).ParamB, 2);
    EXPECT_EQ(at(2).ParamB, 1);
    EXPECT_EQ(p.history.UndoCount(), 1u);
    // Nothing given, or nothing that differs: nothing recorded.
    EXPECT_FALSE(SetPairParameters(p, {0, 1, 2}, {}));
    EXPECT_FALSE(SetPairParameters(p, {0, 1}, {7.0f, std::nullopt, 0.5f}));
    EXPECT_EQ(p.history.UndoCount(), 1u);
    p.history.Undo(p);
    EXPECT_EQ(at(2).ParamA, 30);
    EXPECT_EQ(at(1).ParamB, 2);
}

TEST_F(Fixture, NudgesOfABurstAreOneStep) {
    Nudger n;
    NudgeTarget t{View::End, {1}, NudgeTarget::Part::Line};
    EXPECT_TRUE(n.Nudge(p, t, 1, 0));
    EXPECT_TRUE(n.Nudge(p, t, 1, 0));
    EXPECT_TRUE(n.Nudge(p, t, 0, -10));
    EXPECT_EQ(at(1).EndVec.P.x, 8);
    EXPECT_EQ(at(1).EndVec.Q.x, 18);
    EXPECT_EQ(at(1).EndVec.P.y, 15);
    EXPECT_EQ(at(1).StartVec.P.x, 5);  // the other view's line stays
    EXPECT_EQ(p.history.UndoCount(), 1u);
    EXPECT_EQ(p.history.UndoName(), edit_names::kNudge);
    // Another burst is another step.
    n.EndBurst();
    EXPECT_TRUE(n.Nudge(p, t, -1, 0));
    EXPECT_EQ(p.history.UndoCount(), 2u);
    p.history.Undo(p);
    p.history.Undo(p);
    EXPECT_EQ(at(1).EndVec.P.x, 6);
    EXPECT_EQ(at(1).EndVec.P.y, 25);
    // After an undo a press starts a burst of its own.
    EXPECT_TRUE(n.Nudge(p, t, 1, 0));
    EXPECT_EQ(at(1).EndVec.P.x, 7);
    EXPECT_EQ(p.history.UndoCount(), 1u);
}

// A burst goes on only while the history is where its last press left it.
// An undo followed by another edit brings the history back to as many
// steps as the burst left, on another state: the next press starts a step
// of its own and must not take that edit back.
TEST_F(Fixture, AnEditBetweenNudgesStartsANewStep) {
    Nudger n;
    const NudgeTarget t{View::End, {1}, NudgeTarget::Part::Line};
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(n.Nudge(p, t, 1, 0));
    EXPECT_EQ(p.history.UndoCount(), 1u);
    p.history.Undo(p);
    PairValues other = PairValues::Of(at(0));
    other.A = 7;
    p.history.Do(p, PairChange(edit_names::kParams, 0, other));
    ASSERT_TRUE(n.Nudge(p, t, 1, 0));
    EXPECT_EQ(at(0).ParamA, 7);
    EXPECT_EQ(at(1).EndVec.P.x, 7);  // from where the undo left it
    EXPECT_EQ(p.history.UndoCount(), 2u);
    p.history.Undo(p);
    EXPECT_EQ(at(1).EndVec.P.x, 6);
    EXPECT_EQ(at(0).ParamA, 7);  // the edit between stays
    // An edit right after a burst, then the same target again: a new step.
    ASSERT_TRUE(n.Nudge(p, t, 0, 1));
    other.A = 8;
    p.history.Do(p, PairChange(edit_names::kParams, 0, other));
    ASSERT_TRUE(n.Nudge(p, t, 0, 1));
    EXPECT_EQ(p.history.UndoCount(), 4u);
    p.history.Undo(p);
    EXPECT_EQ(at(1).EndVec.P.y, 26);
    EXPECT_EQ(at(0).ParamA, 8);
}

TEST_F(Fixture, NudgeStopsAtThePictureEdge) {
    Nudger n;
    // The line of pair 0 on the start view spans x 20..30 of a 40 wide picture.
    NudgeTarget line{View::Start, {0}, NudgeTarget::Part::Line};
    for (int i = 0; i < 5; ++i) n.Nudge(p, line, 10, -10);
    EXPECT_EQ(at(0).StartVec.P.x, 29);
    EXPECT_EQ(at(0).StartVec.Q.x, 39);  // kept its length
    EXPECT_EQ(at(0).StartVec.P.y, 0);
    EXPECT_EQ(p.history.UndoCount(), 1u);
    // At the edge already: nothing moves and nothing more is recorded.
    n.EndBurst();
    EXPECT_FALSE(n.Nudge(p, line, 1, -1));
    EXPECT_EQ(p.history.UndoCount(), 1u);
    // One end point alone: Q of pair 2's end vektor goes to the corner.
    NudgeTarget q{View::End, {2}, NudgeTarget::Part::Q};
    n.Nudge(p, q, 100, 100);
    EXPECT_EQ(at(2).EndVec.Q.x, 39);
    EXPECT_EQ(at(2).EndVec.Q.y, 29);
    EXPECT_EQ(at(2).EndVec.P.x, 6);
    // No pictures, no pair, no offset: nothing.
    Project empty;
    EXPECT_FALSE(n.Nudge(empty, q, 1, 0));
    EXPECT_FALSE(n.Nudge(p, NudgeTarget{View::End, {9}, NudgeTarget::Part::P}, 1, 0));
    EXPECT_FALSE(n.Nudge(p, q, 0, 0));
}

TEST_F(Fixture, NudgeTargetIsTheSelectionElseThePickedPart) {
    EXPECT_FALSE(editor.NudgeTargetNow().has_value());
    // Picking P of pair 1 on the end view, then releasing.
    editor.Press(View::End, MouseButton::Left, 6, 25);
    editor.Release(View::End, MouseButton::Left);
    auto t = editor.NudgeTargetNow();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->view, View::End);
    EXPECT_EQ(t->part, NudgeTarget::Part::P);
    EXPECT_EQ(t->positions, std::vector<int>{1});
    // A selection wins, on the view the pointer was on last.
    editor.ToggleSelectionAt(View::Start, 25, 2);
    t = editor.NudgeTargetNow();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->view, View::Start);
    EXPECT_EQ(t->part, NudgeTarget::Part::Line);
    EXPECT_EQ(t->positions, std::vector<int>{0});
}

}  // namespace
