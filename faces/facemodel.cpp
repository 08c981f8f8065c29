#include "faces/facemodel.h"

#include <dlib/image_processing.h>
#include <dlib/image_processing/frontal_face_detector.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <fstream>
#include <streambuf>

#include "faces/facemodelparts.h"
#include "model/error.h"
#include "model/fileopen.h"

namespace zeltra::faces {

namespace {

// The share of a load's progress given to reading the file; the detector
// is made in the rest.
constexpr int kFileShare = 90;

// Reads a file through a buffer of its own and tells how much of it has been
// read, so that a 100 MB load can show its progress.
class CountingBuffer : public std::streambuf {
public:
    CountingBuffer(std::ifstream& file, std::streamoff size, const FaceProgressFn& progress)
        : file_(file), size_(size), progress_(progress) {}

    // What the progress callback threw, if it did.
    std::exception_ptr Stopped() const { return stopped_; }

protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        file_.read(buffer_, sizeof buffer_);
        const std::streamsize got = file_.gcount();
        if (got <= 0) return traits_type::eof();
        read_ += got;
        if (progress_ && size_ > 0) {
            const int percent = static_cast<int>(
                std::min<std::streamoff>(100, read_ * 100 / size_) * kFileShare / 100);
            if (percent != last_) {
                last_ = percent;
                // A stream swallows what its buffer throws (it only sets
                // badbit), so the caller's cancel is kept for the loader to
                // throw again, and the read ends here.
                try {
                    progress_(percent);
                } catch (...) {
                    stopped_ = std::current_exception();
                    return traits_type::eof();
                }
            }
        }
        setg(buffer_, buffer_, buffer_ + got);
        return traits_type::to_int_type(*gptr());
    }

private:
    std::ifstream& file_;
    std::streamoff size_;
    std::streamoff read_ = 0;
    int last_ = -1;
    const FaceProgressFn& progress_;
    std::exception_ptr stopped_;
    char buffer_[1 << 16];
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
    const std::streamoff size = file.tellg();
    file.seekg(0, std::ios::beg);
    if (progress) progress(0);
    parts_ = std::make_unique<Parts>();
    CountingBuffer buffer(file, size, progress);
    std::istream in(&buffer);
    try {
        dlib::deserialize(parts_->landmarks, in);
    } catch (const std::bad_alloc&) {
        if (buffer.Stopped()) std::rethrow_exception(buffer.Stopped());
        throw Error(context + "not a face landmark model (it asks for more memory than there is)");
    } catch (const std::exception& e) {
        if (buffer.Stopped()) std::rethrow_exception(buffer.Stopped());
        // dlib's message is several lines; its first says what was expected.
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
