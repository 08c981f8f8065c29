#pragma once
// The batch tool's progress on standard error.

#include <cstdio>
#include <string>

namespace zeltra::cli {

// A progress bar on standard error, redrawn only when the percentage changes.
class ProgressBar {
public:
    explicit ProgressBar(bool enabled) : enabled_(enabled) {}
    ~ProgressBar() { Finish(); }

    void Start(const std::string& label) {
        Finish();
        label_ = label;
        last_ = -1;
        open_ = enabled_;
    }
    void Show(int percent) {
        if (!open_ || percent == last_) return;
        last_ = percent;
        const int filled = percent * kWidth / 100;
        std::string bar(static_cast<std::size_t>(filled), '#');
        bar.resize(kWidth, ' ');
        std::fprintf(stderr, "\r%s [%s] %3d%%", label_.c_str(), bar.c_str(), percent);
        std::fflush(stderr);
    }
    void Finish() {
        if (!open_) return;
        std::fputc('\n', stderr);
        open_ = false;
    }

private:
    static constexpr int kWidth = 40;
    bool enabled_;
    bool open_ = false;
    int last_ = -1;
    std::string label_;
};

}  // namespace zeltra::cli
