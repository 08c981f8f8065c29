#include "faces/facemodel.h"

#include <dlib/image_processing.h>
#include <dlib/image_processing/frontal_face_detector.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <streambuf>
#include <vector>

#include "faces/facemodelparts.h"
#include "faces/landmarkmodelcheck.h"
#include "model/error.h"
#include "model/fileopen.h"

namespace zeltra::faces {

namespace {

// The shares of a load's progress: reading the file, then dlib's reading of
// the checked bytes; the detector is made in the rest.
constexpr int kReadShare = 30;
constexpr int kParseShare = 90;
// The file is read in pieces of this size, each freed once dlib has read it.
constexpr std::size_t kPieceBytes = std::size_t{4} << 20;
// Ten times the 68-point model's size; nothing larger is read.
constexpr std::uint64_t kMaxModelBytes = std::uint64_t{1} << 30;

// Tells `progress` the share of [from, to] that `done` of `total` is, once
// for each new percentage.
class Percent {
public:
    Percent(const FaceProgressFn& progress, int from, int to, std::uint64_t total)
        : progress_(progress), from_(from), to_(to), total_(total) {}
    void Tell(std::uint64_t done) {
        if (!progress_ || total_ == 0) return;
        const int percent =
            from_ + static_cast<int>(std::min(done, total_) * (to_ - from_) / total_);
        if (percent == last_) return;
        last_ = percent;
        progress_(percent);
    }

private:
    const FaceProgressFn& progress_;
    int from_, to_;
    std::uint64_t total_;
    int last_ = -1;
};

// Hands the checked pieces to dlib's reader in order, freeing each once it
// has been read, and tells how much has been read.
class PieceBuffer : public std::streambuf {
public:
    PieceBuffer(ModelBytes& pieces, Percent& percent) : pieces_(pieces), percent_(percent) {}

    // What the progress callback threw, if it did.
    std::exception_ptr Stopped() const { return stopped_; }

protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        if (next_ > 0) std::vector<std::uint8_t>().swap(pieces_[next_ - 1]);
        while (next_ < pieces_.size() && pieces_[next_].empty()) ++next_;
        if (next_ == pieces_.size()) return traits_type::eof();
        // A stream swallows what its buffer throws (it only sets badbit),
        // so the caller's cancel is kept for the loader to throw again, and
        // the read ends here.
        try {
            percent_.Tell(read_);
        } catch (...) {
            stopped_ = std::current_exception();
            return traits_type::eof();
        }
        std::vector<std::uint8_t>& piece = pieces_[next_++];
        read_ += piece.size();
        char* begin = reinterpret_cast<char*>(piece.data());
        setg(begin, begin, begin + piece.size());
        return traits_type::to_int_type(*gptr());
    }

private:
    ModelBytes& pieces_;
    Percent& percent_;
    std::size_t next_ = 0;
    std::uint64_t read_ = 0;
    std::exception_ptr stopped_;
};

}  // namespace

std::string DefaultFaceModelPath() {
    const char* named = std::getenv(kFaceModelEnv);
    if (named != nullptr && *named != '\0') return named;
    return ZELTRA_DEFAULT_FACE_MODEL;
}

FaceModel::FaceModel(const std::string& path, const FaceProgressFn& progress) : path_(path) {
    const std::string context = "Cannot load the face model " + path + ": ";
    const std::string where = std::string(" (the model comes with libdlib-data; ") + kFaceModelEnv +
                              " can name another file)";
    // Only a regular file: a folder or a pipe would fail later with a
    // misleading reason, or block.
    try {
        ::close(OpenRegularFile(path));
    } catch (const Error& e) {
        const std::string what = e.what();
        const std::size_t colon = what.find(": ", ("Cannot open file " + path).size());
        throw Error(context + (colon == std::string::npos ? what : what.substr(colon + 2)) + where);
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) throw Error(context + "cannot open it" + where);
    file.seekg(0, std::ios::end);
    const auto size = static_cast<std::uint64_t>(std::max<std::streamoff>(0, file.tellg()));
    file.seekg(0, std::ios::beg);
    if (size > kMaxModelBytes)
        throw Error(context + "not a face landmark model (the file is larger than " +
                    std::to_string(kMaxModelBytes >> 20) + " MB)");
    const std::string outOfMemory =
        context + "out of memory (the model takes about " + std::to_string(size >> 20) + " MB)";
    if (progress) progress(0);
    // Read whole and checked before dlib sees a byte: dlib trusts every
    // count and index it reads.
    ModelBytes pieces;
    try {
        Percent reading(progress, 0, kReadShare, size);
        for (std::uint64_t got = 0;;) {
            std::vector<std::uint8_t> piece(kPieceBytes);
            file.read(reinterpret_cast<char*>(piece.data()),
                      static_cast<std::streamsize>(kPieceBytes));
            const auto n = static_cast<std::size_t>(file.gcount());
            if (n == 0) break;
            piece.resize(n);
            pieces.push_back(std::move(piece));
            got += n;
            reading.Tell(got);
            if (got > kMaxModelBytes)
                throw Error(context + "not a face landmark model (the file is larger than " +
                            std::to_string(kMaxModelBytes >> 20) + " MB)");
        }
        if (file.bad()) throw Error(context + "cannot read it" + where);
        if (const std::string problem = LandmarkModelProblem(pieces); !problem.empty())
            throw Error(context + problem);
    } catch (const std::bad_alloc&) {
        throw Error(outOfMemory);
    }
    parts_ = std::make_unique<Parts>();
    Percent parsing(progress, kReadShare, kParseShare, size);
    PieceBuffer buffer(pieces, parsing);
    std::istream in(&buffer);
    try {
        dlib::deserialize(parts_->landmarks, in);
    } catch (const std::bad_alloc&) {
        if (buffer.Stopped()) std::rethrow_exception(buffer.Stopped());
        throw Error(outOfMemory);
    } catch (const std::exception& e) {
        if (buffer.Stopped()) std::rethrow_exception(buffer.Stopped());
        // Not reached for checked bytes; dlib's message is several lines,
        // its first says what was expected.
        std::string why = e.what();
        while (!why.empty() && (why.front() == '\n' || why.front() == ' ')) why.erase(0, 1);
        why = why.substr(0, why.find('\n'));
        throw Error(context + "not a face landmark model (" + why + ")");
    }
    if (buffer.Stopped()) std::rethrow_exception(buffer.Stopped());
    if (parts_->landmarks.num_parts() != kLandmarkCount)
        throw Error(context + "a landmark model of " +
                    std::to_string(parts_->landmarks.num_parts()) + " points, not " +
                    std::to_string(kLandmarkCount));
    parts_->detector = dlib::get_frontal_face_detector();
    if (progress) progress(100);
}

FaceModel::~FaceModel() = default;

}  // namespace zeltra::faces
