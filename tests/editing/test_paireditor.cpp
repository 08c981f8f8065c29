// The mouse tools' state machine with a fake host and no Qt: each row starts
// from two listed pairs in a given Mode, sends events and compares the Mode,
// the pair list, the status texts and what the views were asked to show.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "editing/paireditor.h"
#include "editing/statustexts.h"
#include "model/project.h"

using namespace zeltra;

namespace {

// Stands in for the window side of the editor: it records each call as text instead of drawing, so
// a test can compare whole sequences. Texts, updates and dialogs go into separate lists, so the
// order within one list is checked but not the order between two lists. The project pointer must
// be set before a dialog is asked for, which Fixture does in its constructor.
struct FakeHost : EditorHost {
    Project* project = nullptr;
    std::vector<std::string> texts;
    std::vector<std::string> updates;  // "S:RA!" = start view, redraw, active, now
    std::vector<std::string> dialogs;  // what the dialog saw
    // The mode that Activate() finds when it asks the host which tool is chosen. It starts as
    // emEdit, so a test that activates in another mode has to set it first.
    std::int32_t toolMode = emEdit;
    int startImageAsked = 0;
    // Differs from the 0 that the fixture's pairs carry in ParamA, so a write by the dialog is
    // visible in the pair it reached.
    float dialogSetsA = 9;

    void SetStatusText(std::string_view text) override { texts.emplace_back(text); }
    // Flags are appended in the fixed order R, A, !, whatever their meaning for the view, so equal
    // requests give equal text: redraw, active and now on the end view give "E:RA!", and redraw
    // alone gives "E:R".
    void UpdateView(View view, const ViewUpdate& u) override {
        std::string s = view == View::Start ? "S:" : "E:";
        if (u.redraw) s += 'R';
        if (u.active) s += 'A';
        if (u.now) s += '!';
        updates.push_back(s);
    }
    // Checks the project's state at the moment the dialog would be open, since the editor puts
    // Mode and the list back before Press returns and a later check could not see it. The new
    // ParamA is written through the reference, so it arrives only if the editor handed over the
    // listed pair itself.
    void EditPairParameters(RadaVektoru& pair) override {
        // The list seen through Pairs begins with the pair, the first is kept.
        const bool asSpecified = project->Mode == emPairParams && project->Pairs == &pair &&
                                 project->SavedPairs != nullptr;
        dialogs.push_back(asSpecified ? "ok" : "wrong state");
        pair.ParamA = dialogSetsA;
    }
    // Three different values, so that a mix-up of the parameters would show; a pair drawn in the
    // table ends in "3,4,5" because of them.
    PairParameters NewPairParameters() const override { return {3, 4, 5}; }
    std::int32_t ToolMode() const override { return toolMode; }
    // Only counted here. The table does not compare this count, so the test of the tools and the
    // missing image checks it.
    void AskForStartImage() override { ++startImageAsked; }
};

enum Kind { Press, Move, Release, Key, Cancel };
// One input for the editor, with room for what each kind needs; fields that a kind does not use
// keep their defaults and are ignored by Fixture::run. The helpers below fill it by position, so
// the order of these fields must not change without changing them too.
struct Event {
    Kind kind;
    View view = View::Start;
    MouseButton button = MouseButton::Left;
    int x = 0, y = 0;
    char32_t key = 0;
    bool shift = false;
};
Event press(View v, int x, int y, MouseButton b = MouseButton::Left) { return {Press, v, b, x, y}; }
// The 0 fills the key field, which a press does not use, only to reach shift behind it.
Event shiftPress(View v, int x, int y) { return {Press, v, MouseButton::Left, x, y, 0, true}; }
Event move(View v, int x, int y) { return {Move, v, MouseButton::Left, x, y}; }
// A release carries no position, as the editor's Release takes none: a drag ends where its last
// move put it.
Event release(View v, MouseButton b = MouseButton::Left) { return {Release, v, b}; }
Event key(char32_t k) { return {Key, View::Start, MouseButton::Left, 0, 0, k}; }
Event cancel() { return {Cancel}; }

constexpr View S = View::Start;
constexpr View E = View::End;
constexpr MouseButton Right = MouseButton::Right;
constexpr MouseButton Middle = MouseButton::Middle;

// With %g whole numbers print without a decimal point, so 20.0f gives "20" and the expected texts
// stay short. It keeps six significant digits, so values that differ only beyond those look the
// same in a row.
std::string num(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", double{v});
    return b;
}
std::string coords(const vektor& v) {
    return num(v.P.x) + "," + num(v.P.y) + ">" + num(v.Q.x) + "," + num(v.Q.y);
}
// Derived fields that do not follow the points show as "~".
std::string geometry(const vektor& v) {
    // Builds a second vektor from the same two points and compares exactly, without a tolerance. A
    // point changed without renewing the derived fields therefore shows up. NaN compares unequal
    // even to itself, so a vektor with NaN fields would be marked as well.
    const vektor fresh(v.P, v.Q);
    return fresh.Dx == v.Dx && fresh.Dy == v.Dy && fresh.LineC == v.LineC ? "" : "~";
}

// A project with a known list, a recording host and the editor under test. The editor is built
// from references to project and host, so both must be declared before it. PushPair puts each pair
// at the front, which is why the list reads "B A", or "N B A" with the NaN pair.
struct Fixture {
    // Older pair A, newer pair B (first in the list); their start and end
    // vektors lie apart so that a pick shows which view's vektor it used.
    Project project;
    FakeHost host;
    PairEditor editor{project, host};
    RadaVektoru* A;
    RadaVektoru* B;
    // Stays null unless the NaN pair is asked for. The walk in pairs() visits only real pairs, so
    // a null N never matches one.
    RadaVektoru* N = nullptr;
    // These two texts must agree with the points given to PushPair in the constructor; otherwise
    // untouched pairs would be listed with their coordinates instead of as "A" and "B".
    const std::string aCoords = "20,20>60,20|20,40>60,40";
    const std::string bCoords = "20,60>60,60|100,60>140,60";

    explicit Fixture(std::int32_t mode, bool nanPair = false) {
        host.project = &project;
        A = PushPair(project.Pairs, vektor({20, 20}, {60, 20}), vektor({20, 40}, {60, 40}));
        B = PushPair(project.Pairs, vektor({20, 60}, {60, 60}), vektor({100, 60}, {140, 60}));
        if (nanPair) {
            const float nan = std::numeric_limits<float>::quiet_NaN();
            // Mixes NaN with ordinary numbers: the end vektor has P (NaN, 5) and Q (5, NaN). A
            // press at (5, 6) is then 1 away in the one coordinate that can be measured, and must
            // still not pick the point.
            N = PushPair(project.Pairs, vektor({nan, nan}, {nan, 5}), vektor({nan, 5}, {5, nan}));
        }
        // Set directly rather than through ChooseTool, so the host's lists are still empty when
        // the first event comes.
        project.Mode = mode;
    }
    void run(const Event& e) {
        switch (e.kind) {
            case Press:
                editor.Press(e.view, e.button, e.x, e.y, e.shift);
                break;
            case Move:
                editor.Move(e.view, e.x, e.y);
                break;
            case Release:
                editor.Release(e.view, e.button);
                break;
            case Key:
                editor.KeyTyped(e.key);
                break;
            case Cancel:
                editor.Cancel();
                break;
        }
    }
    // The list as names; a pair that is not as the fixture made it shows its
    // coordinates "start|end", a new pair as "+" with its coordinates and
    // parameters.
    std::string pairs() const {
        std::string s;
        for (const RadaVektoru* r = project.Pairs; r != nullptr; r = r->Next) {
            if (!s.empty()) s += ' ';
            const std::string c = coords(r->StartVec) + geometry(r->StartVec) + "|" +
                                  coords(r->EndVec) + geometry(r->EndVec);
            // Pairs are recognised by address, and A and B are not dereferenced through these
            // pointers. The walk therefore still works after the delete tool has taken one of them
            // out of the list.
            if (r == A)
                s += c == aCoords ? "A" : "A[" + c + "]";
            else if (r == B)
                s += c == bCoords ? "B" : "B[" + c + "]";
            else if (r == N)
                s += "N";
            else
                s += "+[" + c + " " + num(r->ParamA) + "," + num(r->ParamB) + "," + num(r->ParamP) +
                     "]";
        }
        return s;
    }
};

// One table entry: the mode to start in, the events, and everything expected once the last event
// is done. Texts and updates are the complete sequences, so a surplus call fails the row as much
// as a lacking one. nanPair comes last with a default, so that most rows can leave it out.
struct Row {
    const char* what;
    std::int32_t mode;
    std::vector<Event> events;
    std::int32_t expectMode;
    std::string expectPairs;
    std::vector<std::string> expectTexts;
    std::vector<std::string> expectUpdates;
    bool nanPair = false;
};

using V = std::vector<std::string>;
// The status texts as std::string, ready to stand in the rows' lists. They must stay above kRows,
// because objects in one source file are initialised in the order of their definitions and the
// rows copy these.
const std::string kStretch(status::kStretch);
const std::string kEnterIdle(status::kEnterIdle);
const std::string kEditIdle(status::kEditIdle);

// clang-format off
const Row kRows[] = {
    // Presses, by Mode.
    {"enter: a left press starts a pair, markers on both views",
     emEnter, {press(S, 5, 5)}, emStretch, "B A", {kStretch}, {"S:A", "E:A"}},
    {"enter: a middle press does nothing",
     emEnter, {press(E, 5, 5, Middle)}, emEnter, "B A", {}, {}},
    {"edit: P of the start vektor, reach 9",
     emEdit, {press(S, 29, 20)}, emMoveP, "B A", {"Posouvani P"}, {"S:A", "E:A"}},
    {"edit: distance 10 is out of reach, from the end point and from the line",
     emEdit, {press(S, 20, 30)}, emEdit, "B A", {}, {}},
    {"edit: Q on the start view",
     emEdit, {press(S, 58, 22)}, emMoveQ, "B A", {"Posouvani Q"}, {"S:A", "E:A"}},
    {"edit: P on the end view uses the end vektors",
     emEdit, {press(E, 21, 41)}, emMoveP, "B A", {"Posouvani nP"}, {"S:A", "E:A"}},
    {"edit: Q on the end view",
     emEdit, {press(E, 139, 61)}, emMoveQ, "B A", {"Posouvani nQ"}, {"S:A", "E:A"}},
    {"edit: an end-view point is not reached on the start view",
     emEdit, {press(S, 139, 61)}, emEdit, "B A", {}, {}},
    {"delete: the pair near its start vektor goes",
     emDelete, {press(S, 40, 22)}, emDelete, "B", {}, {"S:R", "E:R"}},
    {"delete: the first pair goes",
     emDelete, {press(E, 120, 62)}, emDelete, "A", {}, {"S:R", "E:R"}},
    {"delete: nothing within reach",
     emDelete, {press(E, 40, 22)}, emDelete, "B A", {}, {}},
    {"no image: a left press asks for the start image only",
     emNoImage, {press(S, 40, 22)}, emNoImage, "B A", {}, {}},
    {"moving: a left press does nothing",
     emMoveP, {press(S, 40, 22)}, emMoveP, "B A", {}, {}},
    {"right press: the dialog for the nearest pair, then both views again",
     emDelete, {press(S, 40, 22, Right)}, emDelete, "B A", {}, {"S:A!", "E:A!", "S:R", "E:R"}},
    {"right press far from every pair: nothing",
     emEnter, {press(S, 200, 200, Right)}, emEnter, "B A", {}, {}},

    // A pair whose coordinates are NaN is never picked, and does not keep
    // real pairs from being picked.
    {"NaN pair: delete far away",
     emDelete, {press(S, 300, 300)}, emDelete, "N B A", {}, {}, true},
    {"NaN pair: delete near A",
     emDelete, {press(S, 40, 22)}, emDelete, "N B", {}, {"S:R", "E:R"}, true},
    {"NaN pair: edit far away",
     emEdit, {press(E, 300, 300)}, emEdit, "N B A", {}, {}, true},
    {"NaN pair: an end point with one NaN coordinate is not picked either",
     emEdit, {press(E, 5, 6)}, emEdit, "N B A", {}, {}, true},
    {"NaN pair: a real end point is picked ahead of it",
     emEdit, {press(S, 21, 21)}, emMoveP, "N B A", {"Posouvani P"}, {"S:A", "E:A"}, true},
    {"NaN pair: right press far away",
     emEnter, {press(S, 300, 300, Right)}, emEnter, "N B A", {}, {}, true},

    // Drags of a new pair.
    {"a drag makes one pair on both images with the host's parameters",
     emEnter, {press(E, 10, 10), move(E, 30, 15), move(E, 50, 20), release(E)},
     emEnter, "+[10,10>50,20|10,10>50,20 3,4,5] B A", {kStretch, kEnterIdle},
     {"S:A", "E:A", "S:RA!", "E:RA!", "S:RA!", "E:RA!", "S:R", "E:R"}},
    {"a press and a release on the spot make no pair",
     emEnter, {press(S, 10, 10), release(S)},
     emEnter, "B A", {kStretch, kEnterIdle}, {"S:A", "E:A", "S:R", "E:R"}},
    {"a drag back onto the spot makes no pair",
     emEnter, {press(S, 10, 10), move(S, 30, 10), move(S, 10, 10), release(S)},
     emEnter, "B A", {kStretch, kEnterIdle},
     {"S:A", "E:A", "S:RA!", "E:RA!", "S:RA!", "E:RA!", "S:R", "E:R"}},
    {"past the left edge the negative coordinate stays",
     emEnter, {press(S, 10, 10), move(S, -15, 12), release(S)},
     emEnter, "+[10,10>-15,12|10,10>-15,12 3,4,5] B A", {kStretch, kEnterIdle},
     {"S:A", "E:A", "S:RA!", "E:RA!", "S:R", "E:R"}},
    {"start view: the middle button's release ends the drag, the left one's then nothing",
     emEnter, {press(S, 10, 10), move(S, 30, 10), release(S, Middle), release(S)},
     emEnter, "+[10,10>30,10|10,10>30,10 3,4,5] B A", {kStretch, kEnterIdle},
     {"S:A", "E:A", "S:RA!", "E:RA!", "S:R", "E:R"}},
    {"end view: only the left button's release counts",
     emEnter, {press(E, 10, 10), move(E, 30, 10), release(E, Middle)},
     emStretch, "B A", {kStretch}, {"S:A", "E:A", "S:RA!", "E:RA!"}},
    {"z abandons the new pair without a redraw; the rest of the drag does nothing",
     emEnter, {press(S, 10, 10), move(S, 30, 10), key(U'z'), move(S, 40, 10), release(S)},
     emEnter, "B A", {kStretch}, {"S:A", "E:A", "S:RA!", "E:RA!"}},
    {"Z does not abandon it",
     emEnter, {press(S, 10, 10), move(S, 30, 10), key(U'Z')},
     emStretch, "B A", {kStretch}, {"S:A", "E:A", "S:RA!", "E:RA!"}},
    {"z outside a drag does nothing",
     emEdit, {key(U'z')}, emEdit, "B A", {}, {}},
    {"cancel frees the new pair and redraws both views",
     emEnter, {press(S, 10, 10), move(S, 30, 10), cancel(), release(S)},
     emEnter, "B A", {kStretch}, {"S:A", "E:A", "S:RA!", "E:RA!", "S:R", "E:R"}},
    {"a right press during a drag edits a listed pair, the drag goes on",
     emEnter, {press(S, 10, 5), move(S, 40, 5), press(S, 30, 22, Right), move(S, 45, 6), release(S)},
     emEnter, "+[10,5>45,6|10,5>45,6 3,4,5] B A", {kStretch, kEnterIdle},
     {"S:A", "E:A", "S:RA!", "E:RA!", "S:A!", "E:A!", "S:R", "E:R", "S:RA!", "E:RA!", "S:R", "E:R"}},

    // Moves of an end point.
    {"P moved on the end view; the geometry follows at the release",
     emEdit, {press(E, 21, 41), move(E, 15, 30), release(E)},
     emEdit, "B A[20,20>60,20|15,30>60,40]", {"Posouvani nP", kEditIdle},
     {"S:A", "E:A", "E:RA!", "S:R", "E:R"}},
    {"while moving, the derived fields wait for the release",
     emEdit, {press(S, 58, 22), move(S, 70, 25)},
     emMoveQ, "B A[20,20>70,25~|20,40>60,40]", {"Posouvani Q"}, {"S:A", "E:A", "S:RA!"}},
    {"a pick and a release without a move leave the pair",
     emEdit, {press(S, 20, 20), release(S)},
     emEdit, "B A", {"Posouvani P", kEditIdle}, {"S:A", "E:A", "S:R", "E:R"}},
    {"cancel puts a moved point back",
     emEdit, {press(S, 58, 22), move(S, 70, 25), move(S, 80, 30), cancel(), release(S)},
     emEdit, "B A", {"Posouvani Q"}, {"S:A", "E:A", "S:RA!", "S:RA!", "S:R", "E:R"}},

    // Moves of a whole line: a press near a line but not near its ends.
    {"a line moved on the start view keeps its shape; the end view keeps its line",
     emEdit, {press(S, 40, 21), move(S, 43, 25), move(S, 45, 31), release(S)},
     emEdit, "B A[25,30>65,30|20,40>60,40]", {"Posouvani vektoru", kEditIdle},
     {"S:A", "E:A", "S:RA!", "S:RA!", "S:R", "E:R"}},
    {"a line moved on the end view",
     emEdit, {press(E, 120, 61), move(E, 110, 71), release(E)},
     emEdit, "B[20,60>60,60|90,70>130,70] A", {"Posouvani vektoru", kEditIdle},
     {"S:A", "E:A", "E:RA!", "S:R", "E:R"}},
    {"with Shift the pair's line on the other view moves too",
     emEdit, {shiftPress(S, 40, 21), move(S, 45, 31), release(S)},
     emEdit, "B A[25,30>65,30|25,50>65,50]", {"Posouvani paru vektoru", kEditIdle},
     {"S:A", "E:A", "S:RA!", "E:RA!", "S:R", "E:R"}},
    {"with Shift from the end view",
     emEdit, {shiftPress(E, 120, 59), move(E, 121, 49), release(E)},
     emEdit, "B[21,50>61,50|101,50>141,50] A", {"Posouvani paru vektoru", kEditIdle},
     {"S:A", "E:A", "S:RA!", "E:RA!", "S:R", "E:R"}},
    {"an end point near the line's end wins over the line",
     emEdit, {shiftPress(S, 57, 21), move(S, 70, 21), release(S)},
     emEdit, "B A[20,20>70,21|20,40>60,40]", {"Posouvani Q", kEditIdle},
     {"S:A", "E:A", "S:RA!", "S:R", "E:R"}},
    {"cancel puts both moved lines back",
     emEdit, {shiftPress(S, 40, 21), move(S, 45, 31), cancel(), release(S)},
     emEdit, "B A", {"Posouvani paru vektoru"}, {"S:A", "E:A", "S:RA!", "E:RA!", "S:R", "E:R"}},
    {"the end view's release of another button does not end a line move",
     emEdit, {press(E, 120, 61), move(E, 110, 71), release(E, Middle)},
     emMoveLine, "B[20,60>60,60|90,70>130,70~] A", {"Posouvani vektoru"}, {"S:A", "E:A", "E:RA!"}},
    {"a press near no line and no end point does nothing",
     emEdit, {shiftPress(S, 40, 35)}, emEdit, "B A", {}, {}},

    {"cancel outside a drag does nothing",
     emDelete, {cancel()}, emDelete, "B A", {}, {}},
};
// clang-format on

void PrintTo(const Row& row, std::ostream* os) { *os << row.what; }

class PairEditorTable : public testing::TestWithParam<Row> {};

TEST_P(PairEditorTable, Row) {
    const Row& row = GetParam();
    SCOPED_TRACE(row.what);
    Fixture f(row.mode, row.nanPair);
    // Nothing is compared until all events have run. In the row that drags A's line from (40, 21)
    // by way of (43, 25) to (45, 31), the shift is (5, 10) from the press, so 20,20>60,20 must end
    // as 25,30>65,30; adding each move's distance from the press in turn would overshoot.
    for (const Event& e : row.events) f.run(e);
    EXPECT_EQ(f.project.Mode, row.expectMode);
    EXPECT_EQ(f.pairs(), row.expectPairs);
    EXPECT_EQ(f.host.texts, row.expectTexts);
    EXPECT_EQ(f.host.updates, row.expectUpdates);
}

INSTANTIATE_TEST_SUITE_P(Events, PairEditorTable, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& p) {
                             // GoogleTest allows only letters, digits and underscores in such
                             // names, so the index is used and the sentence in `what` goes into
                             // the trace. Indexes count from 0, and a row put in the middle
                             // renames those after it.
                             return "row" + std::to_string(p.index);
                         });

TEST(PairEditor, RightPressShowsTheDialogForThePickedPairAndPutsTheListBack) {
    Fixture f(emDelete);
    // The press is 2 below A's start line, and A is second in the list. The dialog must
    // nevertheless see A at the head, and B must be the head again afterwards.
    f.editor.Press(S, Right, 40, 22);
    EXPECT_EQ(f.host.dialogs, V{"ok"});
    EXPECT_EQ(f.A->ParamA, 9.0f);
    EXPECT_EQ(f.B->ParamA, 0.0f);
    EXPECT_EQ(f.project.Pairs, f.B);
    EXPECT_EQ(f.project.Mode, emDelete);
}

TEST(PairEditor, PickedPointIsTheListedPairsAndTheNewerPairWinsATie) {
    Fixture f(emEdit);
    // B's start P (20, 60) and A's start P (20, 20) both at distance 20 from
    // (20, 40) is out of reach; put a newer pair at A's P instead.
    RadaVektoru* C = PushPair(f.project.Pairs, vektor({20, 24}, {60, 80}), vektor({0, 0}, {1, 1}));
    f.editor.Press(S, MouseButton::Left, 20, 22);  // A's P and C's P at distance 2
    // Compares addresses: the editor must work on the vektors inside the listed pair, as a move
    // made to a copy would not reach the list.
    EXPECT_EQ(f.project.NewStartVec, &C->StartVec);
    EXPECT_EQ(f.project.NewEndVec, &C->EndVec);
    // Ends the move that the press began. In a moving mode a left press does nothing, so without
    // this the next press would pick nothing.
    f.editor.Release(S, MouseButton::Left);
    // A pair whose P and Q are equally near: P.
    RadaVektoru* D = PushPair(f.project.Pairs, vektor({150, 30}, {154, 30}), vektor());
    // Both ends, at x 150 and 154, are 2 away.
    f.editor.Press(S, MouseButton::Left, 152, 30);
    EXPECT_EQ(f.project.Mode, emMoveP);
    EXPECT_EQ(f.project.NewStartVec, &D->StartVec);
}

TEST(PairEditor, EndpointReachTruncatesEachDifference) {
    Fixture f(emEdit);
    // Both presses use the pair's own y of 200, so the difference in x alone decides.
    PushPair(f.project.Pairs, vektor({10.7f, 200}, {40, 200}), vektor());
    // trunc(10.7 - 21) = -10: out of reach; trunc(10.7 - 20) = -9: in reach.
    EXPECT_FALSE(PickEndpoint(f.project, S, 21, 200).pair);
    EXPECT_TRUE(PickEndpoint(f.project, S, 20, 200).pair);
    // A wider reach, as for zoomed views, reaches further.
    EXPECT_TRUE(PickEndpoint(f.project, S, 21, 200, 11).pair);
    // The calls above were given their reach as an argument; the editor keeps its own. With 11,
    // the difference of -10 that was refused before now begins a move of P.
    f.editor.SetPickReach(11);
    f.editor.Press(S, MouseButton::Left, 21, 200);
    EXPECT_EQ(f.project.Mode, emMoveP);
}

// At a zoom the reach counts whole screen pixels from the pixel where the
// views draw a point or a line: 9 hit and 10 do not, on every side. A press
// on screen pixel s comes as the picture position (s + 0.5) / scale - 0.5.
TEST(PairEditor, ReachIsTheSameOnEverySideAtEveryZoom) {
    Fixture f(emEdit);
    // A vertical line far from A and B. Even at scale 0.5, where 10 screen pixels are 20 picture
    // units, neither of them comes within reach, and the line's middle is 50 units from both ends,
    // so end points do not interfere there.
    RadaVektoru* C = PushPair(f.project.Pairs, vektor({150, 150}, {150, 250}), vektor());
    for (double scale : {1.0, 2.0, 3.0, 4.0, 0.5, 1.5, 2.5}) {
        SCOPED_TRACE(scale);
        const auto drawn = [scale](double c) { return std::floor((c + 0.5) * scale); };
        // Undoes `drawn` for whole pixels: at scale 2, 150 is drawn on pixel 301, and pixel 310, 9
        // further on, comes back as 154.75, while pixel 311 gives 155.25.
        const auto picture = [scale](double s) { return (s + 0.5) / scale - 0.5; };
        const double px = drawn(150), py = drawn(150), my = drawn(200);
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            for (int k : {9, 10}) {
                SCOPED_TRACE(std::to_string(dx) + "," + std::to_string(dy) + " by " +
                             std::to_string(k));
                const bool hit = k < kPickReach;
                const EndpointHit e = PickEndpoint(f.project, S, picture(px + dx * k),
                                                   picture(py + dy * k), kPickReach, scale);
                EXPECT_EQ(e.pair == C && e.isP, hit);
                // The line is vertical, so an offset up or down from its middle would still lie on
                // it; only sideways offsets test the reach.
                if (dy != 0) continue;
                // Beside the middle of the line.
                const double x = picture(px + dx * k), y = picture(my);
                EXPECT_EQ(PickPair(f.project, S, x, y, kPickReach, scale).pair == C, hit);
                EXPECT_EQ(PickLine(f.project, S, x, y, kPickReach, scale).pair == C, hit);
                EXPECT_EQ(PairNear(f.project, S, x, y, kPickReach, scale) == C, hit);
            }
        }
        // Beyond an end, out of the end point's reach (7 + 7) but within
        // the line's (the distance to P, 9.9): no whole line either.
        const double x = picture(px + 7), y = picture(py - 7);
        EXPECT_EQ(PickEndpoint(f.project, S, x, y, kPickReach, scale).pair, nullptr);
        EXPECT_EQ(PickPair(f.project, S, x, y, kPickReach, scale).pair, C);
        EXPECT_EQ(PickLine(f.project, S, x, y, kPickReach, scale).pair, nullptr);
        f.editor.SetViewScale(scale);
        f.editor.PressAt(S, MouseButton::Left, 0, 0, x, y, false);
        // No move has begun, which also leaves the editor in the edit mode that the next scale
        // starts from.
        EXPECT_EQ(f.project.Mode, emEdit);
        // The hover test leaves the project alone.
        f.project.CurPoint = souradnice(-1, -1);
        PairNear(f.project, S, x, y, kPickReach, scale);
        // The position asked about has an x above 150, so a stored point could not be mistaken for
        // the -1 set before.
        EXPECT_EQ(f.project.CurPoint.x, -1.0f);
    }
}

TEST(PairEditor, SelectionFollowsPicksAndNewPairsAndForgetsDeletedOnes) {
    Fixture f(emEdit);
    EXPECT_EQ(f.editor.Selected(), nullptr);
    f.editor.Press(S, MouseButton::Left, 40, 21);  // A's line
    f.editor.Release(S, MouseButton::Left);
    EXPECT_EQ(f.editor.Selected(), f.A);
    // A right press selects too, here through B's end line, although the tool is still the edit
    // tool.
    f.editor.Press(E, Right, 120, 60);
    EXPECT_EQ(f.editor.Selected(), f.B);
    f.project.Mode = emEnter;
    f.editor.Press(S, MouseButton::Left, 5, 100);
    f.editor.Move(S, 50, 100);
    f.editor.Release(S, MouseButton::Left);
    // The drawn pair went to the front of the list, so the head is the new pair and the selection
    // has moved on from B.
    EXPECT_EQ(f.editor.Selected(), f.project.Pairs);
    f.project.Mode = emDelete;
    f.editor.Press(S, MouseButton::Left, 30, 100);
    // The selection is a plain pointer to a listed pair, so it has to be cleared when that pair is
    // deleted, or it would point at a pair no longer in the list.
    EXPECT_EQ(f.editor.Selected(), nullptr);
}

TEST(PairEditor, ZeroExtentVektorIsMeasuredAndTheListStaysWhole) {
    Fixture f(emDelete);
    // The two points are only half a unit apart in each direction. The press is about 3.6 from P
    // and 2.9 from Q, so the pair is within reach and must be the one removed, with B and A still
    // linked behind it.
    PushPair(f.project.Pairs, vektor({100, 100}, {100.5f, 100.5f}), vektor());
    f.editor.Press(S, MouseButton::Left, 102, 103);
    EXPECT_EQ(f.pairs(), "B A");
}

TEST(PairEditor, ToolsActivationAndNoImage) {
    struct Case {
        std::int32_t mode;
        Tool tool;
        bool toolBar;
        std::int32_t expectMode;
        V expectTexts;
    };
    const Case cases[] = {
        {emEnter, Tool::Edit, false, emEdit, {}},
        {emEnter, Tool::Edit, true, emEdit, {"Uprava vektoru cekani na stisk tlacitka"}},
        {emEdit, Tool::Delete, true, emDelete, {"Zrušení vektoru"}},
        {emEnter, Tool::Enter, true, emEnter, {kEnterIdle}},
        {emNoImage, Tool::Edit, true, emNoImage, {}},
    };
    // A new fixture for each case, so texts from one choice do not run into the next. The first
    // two cases differ only in toolBar: the mode changes in both, but the status text is written
    // only when the choice came with toolBar set.
    for (const Case& c : cases) {
        Fixture f(c.mode);
        f.editor.ChooseTool(c.tool, c.toolBar);
        EXPECT_EQ(f.project.Mode, c.expectMode);
        EXPECT_EQ(f.host.texts, c.expectTexts);
    }
    Fixture f(emEnter);
    f.host.toolMode = emDelete;
    // Takes over the host's tool, here emDelete in place of emEnter; with no image loaded, the
    // second call below must leave emNoImage as it is.
    f.editor.Activate();
    EXPECT_EQ(f.project.Mode, emDelete);
    f.project.Mode = emNoImage;
    f.editor.Activate();
    EXPECT_EQ(f.project.Mode, emNoImage);
    // Pressed on the end view, yet it is the start image that is asked for, and once only.
    f.editor.Press(E, MouseButton::Left, 1, 1);
    EXPECT_EQ(f.host.startImageAsked, 1);
    EXPECT_TRUE(f.host.texts.empty());
}

TEST(PairEditor, ActivationMidDragEndsTheDrag) {
    Fixture f(emEnter);
    // The fake host answers emEdit by default; with emEnter, the mode expected after Activate() is
    // that of the enter tool, no longer emStretch.
    f.host.toolMode = emEnter;
    f.editor.Press(S, MouseButton::Left, 10, 10);
    f.editor.Move(S, 30, 10);
    f.editor.Activate();
    EXPECT_EQ(f.project.Mode, emEnter);
    EXPECT_EQ(f.project.NewStartVec, nullptr);
    // The button comes up after the drag is already over. This late release must not add the
    // abandoned pair to the list.
    f.editor.Release(S, MouseButton::Left);
    EXPECT_EQ(f.pairs(), "B A");
}

}  // namespace
