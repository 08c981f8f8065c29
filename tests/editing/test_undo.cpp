// Undo and redo of every kind of project change: random sequences of edits
// through the mouse tools and the project commands, then each step taken
// back and done again must give the vector file, both pictures and the size
// of that moment byte for byte; and the memory bound drops the oldest steps.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "editing/endbeforewarp.h"
#include "editing/paireditor.h"
#include "editing/undoablecommands.h"
#include "editing/unsavedwarp.h"
#include "model/bmpimage.h"
#include "model/error.h"
#include "model/projectedits.h"
#include "model/vectorfile.h"
#include "tests/support/testutil.h"

using namespace zeltra;

namespace {

// Stands in for the window during the tests: it swallows status and view updates and answers the
// editor's questions with fixed values, so nothing waits for a user.
struct QuietHost : EditorHost {
    // Written into ParamA whenever the editor asks for a pair's parameters; RandomEdits sets it
    // just before each right click.
    float nextA = 1;
    void SetStatusText(std::string_view) override {}
    void UpdateView(View, const ViewUpdate&) override {}
    void EditPairParameters(RadaVektoru& pair) override { pair.ParamA = nextA; }
    PairParameters NewPairParameters() const override { return {20, 1.5f, 0.5f}; }
    std::int32_t ToolMode() const override { return emEnter; }
    void AskForStartImage() override {}
};

// What a save would write: the vector file, both pictures, the size.
struct Snapshot {
    // These are copies of the bytes, so a snapshot stays as it was while the project goes on
    // changing.
    std::vector<std::uint8_t> vectors, start, end;
    std::int32_t w = 0, h = 0;
    std::string startFile, endFile;
    // Pairs are compared as serialized bytes, not as floats: a NaN coordinate differs from itself
    // as a float, but its bytes match when undo restored them exactly.
    bool operator==(const Snapshot&) const = default;
};

// A picture the project does not have gives an empty vector, so a project without pictures can be
// compared too.
Snapshot snap(const Project& p) {
    Snapshot s;
    s.vectors = SerializePairs(p.Pairs);
    if (p.StartBmp) s.start.assign(p.StartBmp->Bytes().begin(), p.StartBmp->Bytes().end());
    if (p.EndBmp) s.end.assign(p.EndBmp->Bytes().begin(), p.EndBmp->Bytes().end());
    s.w = p.ImgWidth;
    s.h = p.ImgHeight;
    s.startFile = p.StartFile;
    s.endFile = p.EndFile;
    return s;
}

// A picture of w x h pixels of noise.
MemoryStream noise(std::int32_t w, std::int32_t h, std::mt19937& rng) {
    // Only the bytes after the header are overwritten; the header must stay as MakeBmp wrote it,
    // or the picture would lose its size and format.
    MemoryStream bmp = MakeBmp(w, h);
    for (std::size_t i = kBmpHeaderSize; i < bmp.Size(); ++i)
        bmp.Data()[i] = static_cast<std::uint8_t>(rng());
    return bmp;
}

// Three times in four the result is a multiple of 0.125 from -5 to 44.875: a remainder of 40 gives
// 0, one of 399 gives 49.875 - 5.
float anyFloat(std::mt19937& rng) {
    // Mostly plain coordinates, sometimes any bit pattern (NaN payloads, -0).
    if (rng() % 4 != 0) return static_cast<float>(rng() % 400) / 8.0f - 5.0f;
    const std::uint32_t bits = static_cast<std::uint32_t>(rng());
    float f;
    // Copying the bits keeps a NaN payload or the sign of -0 as drawn; converting the integer by
    // value would only give ordinary numbers.
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Drives one project through random edits. All choices come from one seeded generator, so a seed
// names a whole sequence and a failing one can be run again.
class RandomEdits {
public:
    explicit RandomEdits(unsigned seed) : rng_(seed), editor_(p_, host_) {
        // The starting pictures must not be a step of the history: the test counts one undo step
        // per successful step(), from zero.
        p_.SetStartImage(MemoryStream(test::CoordinateBmp(24, 16)));
        p_.Mode = emEnter;
        dir_ = test::TempDir();
    }
    ~RandomEdits() { std::filesystem::remove_all(dir_); }

    Project& project() { return p_; }

    // One random edit; true when it changed the project (and was recorded).
    bool step() {
        // Success is read from the growth of the undo count. That holds only while the history
        // drops no old steps, since a drop could hide a new one.
        const std::size_t before = p_.history.UndoCount();
        switch (rng_() % 9) {
            case 0:
                // pos() reaches 29 both ways, past the edge of a 24 x 16 picture, so lines that
                // start or end outside are tried as well.
                drag(emEnter, View::Start, pos(), pos());
                break;
            case 1:
                if (auto* r = anyPair()) {
                    p_.Mode = emDelete;
                    // In delete mode the press alone deletes, so no release follows. The point is
                    // cut to whole pixels and may miss the line; then nothing is recorded and
                    // step() returns false.
                    editor_.Press(View::End, MouseButton::Left, ix(r->EndVec.P.x),
                                  ix(r->EndVec.P.y));
                }
                break;
            case 2:
                if (auto* r = anyPair()) {
                    const bool q = rng_() % 2 != 0;
                    const souradnice at = q ? r->StartVec.Q : r->StartVec.P;
                    // The point comes from the start line but may be pressed on the end view,
                    // where the pair's line can lie elsewhere. Presses that hit nothing are part
                    // of the test.
                    drag(emEdit, rng_() % 2 ? View::Start : View::End, {ix(at.x), ix(at.y)}, pos());
                }
                break;
            case 3:
                if (auto* r = anyPair()) {
                    // Must be set before the press, because the editor asks the host for the
                    // parameters during it. The value can be a NaN.
                    host_.nextA = anyFloat(rng_);
                    p_.Mode = emEnter;
                    editor_.Press(View::Start, MouseButton::Right, ix(r->StartVec.P.x),
                                  ix(r->StartVec.P.y));
                }
                break;
            case 4:
                loadVectors();
                break;
            case 5:
                TurnProject(p_, static_cast<Turn>(rng_() % 4));
                break;
            case 6:
                WarpProject(p_, {});
                break;
            case 7:
                // The noise takes the project's present size, which earlier turns or replacements
                // may have changed. The order in which the arguments are evaluated does not
                // matter: noise() draws from rng_, name() only counts up names_.
                ReplaceEndPicture(p_, noise(p_.ImgWidth, p_.ImgHeight, rng_), name());
                break;
            case 8: {
                Project staged;
                // Both sizes differ from the initial 24 x 16, so undo has to bring back the width
                // and height along with the pictures.
                staged.SetStartImage(rng_() % 2 ? noise(20, 12, rng_) : noise(16, 24, rng_));
                ReplacePictures(p_, std::move(staged), name());
                break;
            }
        }
        // The cases leave different modes behind; resetting here gives every step the same
        // starting mode.
        p_.Mode = emEnter;
        return p_.history.UndoCount() > before;
    }

private:
    struct Pos {
        int x, y;
    };
    Pos pos() { return {static_cast<int>(rng_() % 30), static_cast<int>(rng_() % 30)}; }
    // The test v == v is false for NaN, and the range check keeps out values whose conversion to
    // int would be undefined. So 12.75 gives 12, while NaN and 1e9 give 0.
    static int ix(float v) { return v == v && v > -1000 && v < 1000 ? static_cast<int>(v) : 0; }
    // Each call gives a new name, so a snapshot also shows when undo restores the picture but not
    // its file name.
    std::string name() { return "picture" + std::to_string(++names_) + ".bmp"; }

    RadaVektoru* anyPair() {
        const int n = CountPairs(p_.Pairs);
        // Callers must check for null. Returning here also avoids a remainder by zero below.
        if (n == 0) return nullptr;
        RadaVektoru* r = p_.Pairs;
        // The drawn index is at most n - 1, so the walk stops on a pair and not past the end of
        // the list.
        for (int i = static_cast<int>(rng_() % static_cast<unsigned>(n)); i > 0; --i) r = r->Next;
        return r;
    }

    // Always ends with a release, so that no drag is still under way when the next step begins. It
    // leaves the mode changed; step() sets it back.
    void drag(std::int32_t mode, View view, Pos from, Pos to) {
        p_.Mode = mode;
        editor_.Press(view, MouseButton::Left, from.x, from.y);
        editor_.Move(view, to.x, to.y);
        editor_.Release(view, MouseButton::Left);
    }

    void loadVectors() {
        std::vector<std::uint8_t> bytes;
        const int records = static_cast<int>(rng_() % 3) + 1;
        // Each record is 11 floats, 44 bytes, and a file holds one to three of them, with
        // coordinates and parameters of any bit pattern.
        for (int i = 0; i < records * 11; ++i) {
            const float f = anyFloat(rng_);
            std::uint8_t b[4];
            std::memcpy(b, &f, 4);
            bytes.insert(bytes.end(), b, b + 4);
        }
        // Ten bytes are less than a record: two records grow from 88 bytes to 98, which no longer
        // divides by 44.
        if (rng_() % 3 == 0) bytes.resize(bytes.size() + 10, 0);  // a cut tail
        const std::string path = dir_ + "/v.vek";
        test::WriteFile(path, bytes);
        // A refused file is a valid outcome. step() then sees no new history entry, and the test
        // checks that the project was left untouched.
        try {
            LoadPairsFromFile(p_, path);
        } catch (const Error&) {
        }
    }

    std::mt19937 rng_;
    // The project and the host are declared before editor_, which is constructed from references
    // to both; members are built in this order and destroyed in reverse.
    Project p_;
    QuietHost host_;
    PairEditor editor_;
    std::string dir_;
    int names_ = 0;
};

}  // namespace

TEST(Undo, EveryStepOfRandomEditsGoesBackAndForthToTheByte) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        RandomEdits edits(seed);
        Project& p = edits.project();
        // Entry i is the project after i recorded steps, entry 0 the untouched start. Both loops
        // below rely on this numbering.
        std::vector<Snapshot> states{snap(p)};
        for (int i = 0; i < 40; ++i) {
            const Snapshot was = snap(p);
            // An edit that records nothing must also change nothing, otherwise undo would return
            // to a state that was never noted.
            if (edits.step())
                states.push_back(snap(p));
            else
                ASSERT_EQ(snap(p), was) << "a change that was not recorded, step " << i;
        }
        // One step per state after the first: if 25 of the 40 edits were recorded, there are 26
        // states and 25 steps.
        ASSERT_EQ(p.history.UndoCount(), states.size() - 1);
        // The decrement happens in the condition, so with 26 states the body sees 24 down to 0,
        // the state each undo should reach. With one state it does not run.
        for (std::size_t i = states.size() - 1; i-- > 0;) {
            p.history.Undo(p);
            ASSERT_EQ(snap(p), states[i]) << "undo back to state " << i;
        }
        EXPECT_FALSE(p.history.CanUndo());
        for (std::size_t i = 1; i < states.size(); ++i) {
            p.history.Redo(p);
            ASSERT_EQ(snap(p), states[i]) << "redo to state " << i;
        }
        EXPECT_FALSE(p.history.CanRedo());
    }
}

TEST(Undo, UndoingThePicturesOfANewProjectLeavesItWithoutPictures) {
    // The editor keeps Mode in step: no pictures is emNoImage, pictures back
    // take the tool's Mode (QuietHost: emEnter).
    Project p;
    QuietHost host;
    PairEditor editor(p, host);
    Project staged;
    staged.SetStartImage(MemoryStream(test::CoordinateBmp(8, 4)));
    ReplacePictures(p, std::move(staged), "a.bmp");
    editor.ImagesLoaded();
    EXPECT_EQ(p.Mode, emEnter);
    p.history.Undo(p);
    // Undo changes only the project; the editor has to be told after each undo or redo so that it
    // can bring Mode into line.
    editor.HistoryStepped();
    EXPECT_FALSE(p.HasImages());
    EXPECT_EQ(p.Mode, emNoImage);
    EXPECT_EQ(p.ImgWidth, 0);
    p.history.Redo(p);
    editor.HistoryStepped();
    ASSERT_TRUE(p.HasImages());
    EXPECT_EQ(p.Mode, emEnter);
    EXPECT_EQ(p.ImgWidth, 8);
    EXPECT_EQ(p.StartFile, "a.bmp");
    // A step that keeps the pictures keeps the Mode, whatever the tool.
    editor.ChooseTool(Tool::Delete, false);
    TurnProject(p, Turn::Horizontally);
    p.history.Undo(p);
    editor.HistoryStepped();
    // The host still reports emEnter as its tool, so emDelete here shows that Mode was left alone
    // and not read from the host again.
    EXPECT_EQ(p.Mode, emDelete);
}

TEST(Undo, ANewEditForgetsWhatWasUndoneAndNamesFollowTheSteps) {
    Project p;
    QuietHost host;
    PairEditor editor(p, host);
    // There are no pictures in this project, so the mode is set by hand for the editor to accept
    // drawing.
    p.Mode = emEnter;
    editor.Press(View::Start, MouseButton::Left, 1, 1);
    editor.Move(View::Start, 9, 9);
    editor.Release(View::Start, MouseButton::Left);
    EXPECT_EQ(p.history.UndoName(), "přidání páru");
    p.Mode = emDelete;
    // The point (5, 5) is the middle of the line from (1, 1) to (9, 9), so a hit anywhere along
    // the line deletes the pair.
    editor.Press(View::Start, MouseButton::Left, 5, 5);
    EXPECT_EQ(p.Pairs, nullptr);
    EXPECT_EQ(p.history.UndoName(), "smazání páru");
    p.history.Undo(p);
    EXPECT_EQ(p.history.RedoName(), "smazání páru");
    EXPECT_EQ(p.history.UndoName(), "přidání páru");
    p.Mode = emEdit;
    // The pair was drawn on the start view only, yet its end line can be grabbed at (9, 9): a new
    // pair gets the same line on both views.
    editor.Press(View::End, MouseButton::Left, 9, 9);
    editor.Move(View::End, 20, 3);
    editor.Release(View::End, MouseButton::Left);
    EXPECT_EQ(p.history.UndoName(), "posunutí bodu");
    EXPECT_FALSE(p.history.CanRedo());
    // A press and release on an end point without a move is no step.
    editor.Press(View::End, MouseButton::Left, 20, 3);
    editor.Release(View::End, MouseButton::Left);
    // The addition and the move; the undone deletion was forgotten when the move was recorded.
    EXPECT_EQ(p.history.UndoCount(), 2u);
}

TEST(Undo, AnEditIsDoneByItsRedoAndOneThatFailsIsNotKept) {
    Project p;
    PairValues a =
        PairValues::Of(RadaVektoru(vektor({1, 2}, {3, 4}), vektor({5, 6}, {7, 8}), nullptr));
    a.A = 7;
    // Do both applies the edit and records it, so the pair is in the list as soon as the call
    // returns.
    p.history.Do(p, PairAddition(a));
    ASSERT_NE(p.Pairs, nullptr);
    EXPECT_EQ(p.Pairs->Next, nullptr);
    EXPECT_EQ(p.Pairs->ParamA, 7.0f);
    EXPECT_EQ(p.Pairs->EndVec.Q.y, 8.0f);
    EXPECT_EQ(p.history.UndoName(), "přidání páru");
    p.history.Do(p, PairDeletion(0));
    EXPECT_EQ(p.Pairs, nullptr);
    p.history.Undo(p);
    ASSERT_TRUE(p.history.CanRedo());
    // Deleting a pair that is not there throws; nothing is kept, the undone
    // step stays to be done again.
    EXPECT_THROW(p.history.Do(p, PairDeletion(3)), Error);
    EXPECT_EQ(p.history.UndoCount(), 1u);
    EXPECT_EQ(p.history.RedoName(), "smazání páru");
    p.history.Redo(p);
    EXPECT_EQ(p.Pairs, nullptr);
}

TEST(Undo, TheMemoryBoundDropsTheOldestSteps) {
    Project p;
    p.SetStartImage(MemoryStream(test::CoordinateBmp(8, 4)));
    // Setting the start image also provides an end picture, and every replacement below has the
    // same size, so the bound can be counted in whole pictures.
    const std::size_t picture = p.EndBmp->Size();
    p.history.SetLimit(2 * picture);
    test::AddPair(p, test::V(1, 1, 6, 2), test::V(2, 1, 7, 3));
    std::vector<Snapshot> states{snap(p)};
    std::mt19937 rng(7);
    for (int i = 0; i < 4; ++i) {
        ReplaceEndPicture(p, noise(8, 4, rng), "e" + std::to_string(i));
        states.push_back(snap(p));
    }
    // Four pictures were replaced; only the two newest are still held.
    EXPECT_EQ(p.history.UndoCount(), 2u);
    // Each replacement step holds one picture, so four of them need twice the bound and the two
    // oldest go.
    EXPECT_EQ(p.history.HeldBytes(), 2 * picture);
    p.history.Undo(p);
    p.history.Undo(p);
    EXPECT_FALSE(p.history.CanUndo());
    // states[0] precedes the first replacement. With two of four steps left, undo gets back only
    // to the state after the second.
    EXPECT_EQ(snap(p), states[2]);
    // Steps without pictures cost nothing and are kept.
    p.history.Redo(p);
    p.history.Redo(p);
    TurnProject(p, Turn::Horizontally);
    EXPECT_EQ(p.history.UndoCount(), 3u);
    // A picture larger than the whole bound cannot be held at all.
    p.history.SetLimit(picture - 1);
    // Both replacement steps hold a picture one byte over the bound, so both go, oldest first. The
    // turn holds none and remains.
    EXPECT_EQ(p.history.UndoCount(), 1u);
    EXPECT_EQ(p.history.UndoName(), "převrácení horizontálně");
}

namespace {

// A project of noise pictures with one pair, nothing to undo yet.
void warpable(Project& p, std::mt19937& rng) {
    p.SetStartImage(noise(12, 10, rng));
    // This replacement and the pair addition below go through the history, so callers start with
    // two recorded steps.
    ReplaceEndPicture(p, noise(12, 10, rng), "end.bmp");
    PairValues v;
    // The two lines differ, so that a warp really changes the end picture; the tests depend on
    // that.
    v.start = vektor(souradnice(2, 2), souradnice(9, 7));
    v.end = vektor(souradnice(3, 1), souradnice(8, 8));
    v.A = 1;
    v.B = 1;
    v.P = 0;
    p.history.Do(p, PairAddition(v));
}

// Returns a copy, since later warps replace the picture. Null gives an empty vector, so a missing
// picture fails a comparison instead of crashing the test.
std::vector<std::uint8_t> bytesOf(const MemoryStream* m) {
    return m ? std::vector<std::uint8_t>(m->Bytes().begin(), m->Bytes().end())
             : std::vector<std::uint8_t>{};
}

}  // namespace

TEST(EndBeforeWarp, HoldsTheEndAsLoadedThroughWarpsAndPairEditsOnly) {
    std::mt19937 rng(7);
    Project p;
    warpable(p, rng);
    const std::vector<std::uint8_t> loaded = bytesOf(p.EndBmp.get());
    EXPECT_EQ(EndBeforeWarp(p), nullptr) << "no warp done";

    WarpProject(p, {});
    ASSERT_NE(bytesOf(p.EndBmp.get()), loaded);
    EXPECT_EQ(bytesOf(EndBeforeWarp(p)), loaded);
    // A pair edit and a second warp still compare with the picture as loaded.
    p.history.Do(p, PairChange(edit_names::kMove, 0, PairValues::Of(*p.Pairs)));
    WarpProject(p, {});
    EXPECT_EQ(bytesOf(EndBeforeWarp(p)), loaded);
    // Undoing every warp leaves nothing to compare; doing one again brings it.
    p.history.Undo(p);
    EXPECT_EQ(bytesOf(EndBeforeWarp(p)), loaded);
    // Takes back the pair edit, and the next undo the first warp; only then is no warp left in
    // effect.
    p.history.Undo(p);
    p.history.Undo(p);
    EXPECT_EQ(EndBeforeWarp(p), nullptr);
    EXPECT_EQ(bytesOf(p.EndBmp.get()), loaded);
    p.history.Redo(p);
    EXPECT_EQ(bytesOf(EndBeforeWarp(p)), loaded);
}

TEST(EndBeforeWarp, IsGoneAfterAnEditOfThePictures) {
    // Each entry is applied right after a warp. The first four change the pictures; the last two
    // make the history forget the step that held the picture from before the warp.
    const std::function<void(Project&, std::mt19937&)> cases[] = {
        [](Project& p, std::mt19937& r) { ReplaceEndPicture(p, noise(12, 10, r), "other.bmp"); },
        [](Project& p, std::mt19937&) { TurnProject(p, Turn::Clockwise); },
        [](Project& p, std::mt19937&) { TurnProject(p, Turn::Horizontally); },
        [](Project& p, std::mt19937& r) {
            Project staged;
            staged.SetStartImage(noise(12, 10, r));
            ReplacePictures(p, std::move(staged), "new.bmp");
        },
        [](Project& p, std::mt19937&) { p.history.Clear(); },
        [](Project& p, std::mt19937&) { p.history.SetLimit(1); },
    };
    int i = 0;
    for (const auto& edit : cases) {
        // Every case gets a fresh project from the same seed, so none depends on what an earlier
        // one did to the history.
        std::mt19937 rng(11);
        Project p;
        warpable(p, rng);
        WarpProject(p, {});
        ASSERT_NE(EndBeforeWarp(p), nullptr);
        edit(p, rng);
        EXPECT_EQ(EndBeforeWarp(p), nullptr) << "case " << i;
        ++i;
    }
}

TEST(Undo, EachStateHasANumberOfItsOwn) {
    std::mt19937 rng(3);
    Project p;
    warpable(p, rng);
    // seen[0] is the state before the warp, seen[1] after it, and seen[2] after the second warp
    // that replaces it.
    std::vector<std::uint64_t> seen{p.history.State()};
    WarpProject(p, {});
    seen.push_back(p.history.State());
    p.history.Undo(p);
    EXPECT_EQ(p.history.State(), seen[0]);
    p.history.Redo(p);
    EXPECT_EQ(p.history.State(), seen[1]);
    // Undone and replaced by another edit: as many steps, another state.
    p.history.Undo(p);
    WarpProject(p, {});
    // Two steps from warpable() and one warp, the same count as at seen[1]. A count alone could
    // not tell the two states apart, so the number must.
    EXPECT_EQ(p.history.UndoCount(), 3u);
    EXPECT_NE(p.history.State(), seen[1]);
    seen.push_back(p.history.State());
    // Dropping steps keeps the state; clearing makes a new one.
    p.history.SetLimit(1);
    // Dropping steps shortens the way back but does not change the project, so a state noted
    // earlier still matches.
    EXPECT_EQ(p.history.State(), seen[2]);
    EXPECT_TRUE(p.history.DroppedAny());
    p.history.Clear();
    EXPECT_FALSE(p.history.DroppedAny());
    // The number after clearing is new, so a state remembered from before cannot be taken for the
    // present one.
    for (std::uint64_t s : seen) EXPECT_NE(p.history.State(), s);
}

// Operations, one letter each: w warp, u undo, r redo, s the end picture
// saved, l another end picture loaded, t a rotation, e a pair edit, c the
// history cleared (a project opened), d the oldest steps dropped.
TEST(UnsavedWarp, FollowsWarpsSavesAndTheHistory) {
    // In "wswu" the undo returns to the saved state, so nothing is unsaved. In "wwsu" it leaves
    // the first warp, which was not saved. In "wsuw" the repeated warp is a new state, so it
    // counts as unsaved.
    const struct {
        const char* ops;
        bool unsaved;
    } cases[] = {
        {"", false},    {"w", true},    {"wu", false},  {"wur", true},    {"ws", false},
        {"wse", false}, {"wst", false}, {"wsw", true},  {"wswu", false},  {"wwsu", true},
        {"wsuw", true}, {"wl", false},  {"wlu", true},  {"we", true},     {"wt", true},
        {"wc", false},  {"wd", true},   {"wsd", false}, {"wsuwu", false}, {"tw", true},
    };
    for (const auto& c : cases) {
        std::mt19937 rng(5);
        Project p;
        warpable(p, rng);
        // Zero means nothing was saved yet; the case "w" expects true, so a warped state must not
        // have that number.
        std::uint64_t saved = 0;
        for (const char* op = c.ops; *op; ++op) {
            switch (*op) {
                case 'w':
                    WarpProject(p, {});
                    break;
                case 'u':
                    p.history.Undo(p);
                    break;
                case 'r':
                    p.history.Redo(p);
                    break;
                case 's':
                    // No file is written: a save is represented by the number of the state at that
                    // moment, which is all the function under test receives.
                    saved = p.history.State();
                    break;
                case 'l':
                    ReplaceEndPicture(p, noise(12, 10, rng), "other.bmp");
                    break;
                case 't':
                    TurnProject(p, Turn::Horizontally);
                    break;
                case 'e':
                    p.history.Do(p, PairChange(edit_names::kMove, 0, PairValues::Of(*p.Pairs)));
                    break;
                case 'c':
                    p.history.Clear();
                    break;
                case 'd':
                    // One byte is less than any picture, so the steps that hold one are dropped,
                    // the warp among them. "wd" still expects an unsaved warp, as the picture
                    // itself stays warped.
                    p.history.SetLimit(1);
                    break;
            }
        }
        EXPECT_EQ(EndPictureHoldsUnsavedWarp(p, saved), c.unsaved) << '"' << c.ops << '"';
    }
    Project none;
    // Without pictures there is nothing to lose, whatever number is passed as saved.
    EXPECT_FALSE(EndPictureHoldsUnsavedWarp(none, 0));
}
