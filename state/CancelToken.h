#pragma once

#include <memory>

// Lets the owner of a load say that its answer is no longer wanted. Copies share one flag; a
// default token is never cancelled.
class CancelToken {
public:
    CancelToken() : flag_(std::make_shared<bool>(false)) {}

    void cancel() { *flag_ = true; }
    bool cancelled() const { return *flag_; }

private:
    std::shared_ptr<bool> flag_;
};
