#pragma once
// A disk that fills up, for as long as the object lives: the system refuses to grow any file of
// this process past `octets` (the write fails with EFBIG instead of killing the process).

#include <csignal>

#include <sys/resource.h>

namespace orvtest {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t octets) {
        ok_ = getrlimit(RLIMIT_FSIZE, &before_) == 0;
        signalBefore_ = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = before_;
        small.rlim_cur = octets;
        ok_ = ok_ && setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, signalBefore_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool ok() const { return ok_; }

private:
    struct rlimit before_ {};
    void (*signalBefore_)(int) = nullptr;
    bool ok_ = false;
};

}  // namespace orvtest
