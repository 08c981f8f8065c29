/*
 * Implements undoable changes as objects whose Redo makes the change and whose Undo takes it back;
 * the factory functions only build them, and the project changes at the first Redo. Pair edits
 * find their pair by its position in the list, so they work only when undone and redone strictly
 * in history order, with the list as it was when the edit was made. Several edits keep just the
 * state the project does not have at the moment and trade it on each step.
 */
#include "model/projectedits.h"

#include <utility>

#include "model/error.h"

namespace zeltra {

PairValues PairValues::Of(const RadaVektoru& pair) {
    return {pair.StartVec, pair.EndVec, pair.ParamA, pair.ParamB, pair.ParamP, pair.LengthP};
}

// Leaves Next alone, so a pair can take on other values without moving in the list. LengthP is
// copied as stored, not worked out from the vektors.
void PairValues::ApplyTo(RadaVektoru& pair) const {
    pair.StartVec = start;
    pair.EndVec = end;
    pair.ParamA = A;
    pair.ParamB = B;
    pair.ParamP = P;
    pair.LengthP = LengthP;
}

std::vector<PairValues> AllPairValues(const RadaVektoru* head) {
    std::vector<PairValues> values;
    for (const RadaVektoru* r = head; r != nullptr; r = r->Next)
        values.push_back(PairValues::Of(*r));
    return values;
}

namespace {

// The link that points at the pair at `index` (the head itself for 0). A
// history that went out of step with its project is a fault of the program;
// it is refused rather than followed into a missing pair.
RadaVektoru*& linkAt(Project& p, int index) {
    // Walking links instead of pairs lets the head and a later pair be unlinked by the same
    // assignment. With two pairs, index 1 ends on the first pair's Next, while index 2 ends on a
    // null link and is refused.
    RadaVektoru** link = &p.Pairs;
    for (int i = 0; i < index && *link != nullptr; ++i) link = &(*link)->Next;
    if (index < 0 || *link == nullptr) throw Error("The undo history does not fit the pairs");
    return *link;
}

// Unlike linkAt, this accepts a null link, because inserting after the last pair is valid: index 2
// in a list of two appends. The list changes only in the last assignment, so a failed allocation
// leaves it intact.
void insertAt(Project& p, int index, const PairValues& v) {
    RadaVektoru** link = &p.Pairs;
    for (int i = 0; i < index && *link != nullptr; ++i) link = &(*link)->Next;
    auto* pair = new RadaVektoru(v.start, v.end, *link);
    v.ApplyTo(*pair);
    *link = pair;
}

PairValues removeAt(Project& p, int index) {
    RadaVektoru*& link = linkAt(p, index);
    RadaVektoru* pair = link;
    // The values have to be read before the delete; they are what undo rebuilds the pair from.
    const PairValues removed = PairValues::Of(*pair);
    link = pair->Next;
    delete pair;
    return removed;
}

// Serves additions and deletions alike, as each is the other run backwards; redoInserts_ says
// which direction Redo takes.
class PairInserted : public Edit {
public:
    PairInserted(std::string name, int index, PairValues values, bool redoInserts)
        : name_(std::move(name)), index_(index), values_(values), redoInserts_(redoInserts) {}
    void Undo(Project& p) override { redoInserts_ ? remove(p) : insertAt(p, index_, values_); }
    void Redo(Project& p) override { redoInserts_ ? insertAt(p, index_, values_) : remove(p); }
    std::string Name() const override { return name_; }

private:
    // Takes the values afresh at each removal, so the pair comes back as it was when it left the
    // list. A deletion starts with placeholder values, which its first Redo overwrites here.
    void remove(Project& p) { values_ = removeAt(p, index_); }
    std::string name_;
    int index_;
    PairValues values_;  // the pair's values whenever it is out of the list
    bool redoInserts_;   // an addition; otherwise a deletion
};

class PairValuesSwapped : public Edit {
public:
    PairValuesSwapped(std::string name, int index, PairValues other)
        : name_(std::move(name)), index_(index), other_(other) {}
    void Undo(Project& p) override { swap(p); }
    void Redo(Project& p) override { swap(p); }
    std::string Name() const override { return name_; }

private:
    // Its own inverse, which is why Undo and Redo both call it. If linkAt refuses the index,
    // neither the pair nor other_ has changed.
    void swap(Project& p) {
        RadaVektoru& pair = *linkAt(p, index_);
        const PairValues now = PairValues::Of(pair);
        other_.ApplyTo(pair);
        other_ = now;
    }
    std::string name_;
    int index_;
    PairValues other_;  // the values the pair does not have now
};

class HeadPairsLoaded : public Edit {
public:
    HeadPairsLoaded(std::string name, std::vector<PairValues> pairs)
        : name_(std::move(name)), pairs_(std::move(pairs)) {}
    void Undo(Project& p) override {
        // Relies on the loaded pairs being back at the head, with later edits already undone. Each
        // removal brings the next one to position 0, so the index stays the same.
        for (std::size_t i = 0; i < pairs_.size(); ++i) removeAt(p, 0);
    }
    void Redo(Project& p) override {
        // Built apart and linked in at once, so that running out of memory
        // leaves the list as it was.
        RadaVektoru* chain = nullptr;
        try {
            // Runs backwards because each new pair is put in front of the chain: for a, b, c it
            // makes c, then b before c, then a before b. The test decrements after comparing, so
            // the unsigned index never wraps inside the body.
            for (std::size_t i = pairs_.size(); i-- > 0;) {
                chain = new RadaVektoru(pairs_[i].start, pairs_[i].end, chain);
                pairs_[i].ApplyTo(*chain);
            }
        } catch (...) {
            FreePairList(chain);
            throw;
        }
        // An empty load changes nothing, and the search for the last pair below needs at least
        // one.
        if (chain == nullptr) return;
        RadaVektoru* last = chain;
        while (last->Next != nullptr) last = last->Next;
        last->Next = p.Pairs;
        p.Pairs = chain;
    }
    std::string Name() const override { return name_; }

private:
    std::string name_;
    std::vector<PairValues> pairs_;  // from the head
};

class TransformDone : public Edit {
public:
    TransformDone(std::string name, ProjectCommand forward, ProjectCommand inverse)
        : name_(std::move(name)), forward_(forward), inverse_(inverse) {}
    // The pictures turn back exactly; the points do not (a rotation truncates
    // x), so they are set from what they were.
    void Undo(Project& p) override {
        // Has to come before the values are put back, or the inverse would transform the restored
        // points too.
        inverse_(p);
        std::size_t i = 0;
        for (RadaVektoru* r = p.Pairs; r != nullptr && i < before_.size(); r = r->Next)
            before_[i++].ApplyTo(*r);
    }
    void Redo(Project& p) override {
        // Must be taken before forward_ changes the points, and is taken again on every Redo.
        before_ = AllPairValues(p.Pairs);
        forward_(p);
    }
    std::string Name() const override { return name_; }

private:
    std::string name_;
    ProjectCommand forward_;
    ProjectCommand inverse_;
    std::vector<PairValues> before_;  // the pairs' values before the last Redo
};

std::size_t bufferBytes(const std::unique_ptr<MemoryStream>& b) { return b ? b->Size() : 0; }

class PicturesSwapped : public Edit {
public:
    PicturesSwapped(std::string name, Pictures other, bool both)
        : name_(std::move(name)), other_(std::move(other)), both_(both) {}
    void Undo(Project& p) override { swap(p); }
    void Redo(Project& p) override { swap(p); }
    std::string Name() const override { return name_; }
    // Counts the buffers held by the edit, not the project's, so the result can change with each
    // swap. A null buffer counts as 0.
    std::size_t Bytes() const override {
        return bufferBytes(other_.end) + bufferBytes(other_.endAlpha) +
               (both_ ? bufferBytes(other_.start) + bufferBytes(other_.startAlpha) : 0);
    }
    const MemoryStream* HeldEndPicture() const override { return other_.end.get(); }

private:
    // Only pointers, names and sizes change hands, so no pixels are copied. A MemoryStream pointer
    // taken from the project earlier now refers to a picture this edit owns.
    void swap(Project& p) {
        std::swap(p.EndBmp, other_.end);
        std::swap(p.EndAlpha, other_.endAlpha);
        std::swap(p.EndFile, other_.endFile);
        // An end picture on its own has the project's size already, so width and height are
        // exchanged only together with the start picture.
        if (!both_) return;
        std::swap(p.StartBmp, other_.start);
        std::swap(p.StartAlpha, other_.startAlpha);
        std::swap(p.StartFile, other_.startFile);
        std::swap(p.ImgWidth, other_.width);
        std::swap(p.ImgHeight, other_.height);
    }
    std::string name_;
    Pictures other_;  // the pictures the project does not have now
    bool both_;
};

}  // namespace

std::unique_ptr<Edit> PairAddition(const PairValues& values) {
    return std::make_unique<PairInserted>(edit_names::kAdd, 0, values, true);
}

// The empty values are never inserted as long as Redo runs before Undo, since removing the pair
// fills them in.
std::unique_ptr<Edit> PairDeletion(int index) {
    return std::make_unique<PairInserted>(edit_names::kDelete, index, PairValues{}, false);
}

std::unique_ptr<Edit> PairChange(std::string name, int index, const PairValues& after) {
    return std::make_unique<PairValuesSwapped>(std::move(name), index, after);
}

std::unique_ptr<Edit> PairsLoading(std::vector<PairValues> pairs, std::string name) {
    return std::make_unique<HeadPairsLoaded>(std::move(name), std::move(pairs));
}

namespace {

class EditsGrouped : public Edit {
public:
    EditsGrouped(std::string name, std::vector<std::unique_ptr<Edit>> edits)
        : name_(std::move(name)), edits_(std::move(edits)) {}
    void Redo(Project& p) override {
        std::size_t done = 0;
        try {
            // On a throw, done is the index of the edit that failed, which is not undone itself.
            // If the third edit throws, done is 2 and edits 1 and 0 are taken back, so each edit's
            // own Redo must leave the project unchanged when it fails.
            for (; done < edits_.size(); ++done) edits_[done]->Redo(p);
        } catch (...) {
            // The group is all or nothing: what was done is taken back.
            while (done-- > 0) edits_[done]->Undo(p);
            throw;
        }
    }
    void Undo(Project& p) override {
        for (std::size_t i = edits_.size(); i-- > 0;) edits_[i]->Undo(p);
    }
    std::string Name() const override { return name_; }

private:
    std::string name_;
    std::vector<std::unique_ptr<Edit>> edits_;
};

}  // namespace

// Positions inside a group must allow for the edits before them: after deleting the pair at 1, the
// pair that was at 3 is at 2. Deleting from the highest position down avoids the shift.
std::unique_ptr<Edit> EditGroup(std::string name, std::vector<std::unique_ptr<Edit>> edits) {
    return std::make_unique<EditsGrouped>(std::move(name), std::move(edits));
}

std::unique_ptr<Edit> Transform(std::string name, ProjectCommand forward, ProjectCommand inverse) {
    return std::make_unique<TransformDone>(std::move(name), forward, inverse);
}

std::unique_ptr<Edit> EndPictureReplacement(std::string name, Pictures next) {
    return std::make_unique<PicturesSwapped>(std::move(name), std::move(next), false);
}

std::unique_ptr<Edit> PicturesReplacement(std::string name, Pictures next) {
    return std::make_unique<PicturesSwapped>(std::move(name), std::move(next), true);
}

}  // namespace zeltra
