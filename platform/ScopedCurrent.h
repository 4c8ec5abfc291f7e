#pragma once

// Puts a stand-in in use for one scope and restores the one before:
//   FakeOpener opener;
//   ScopedCurrent<DesktopOpener> use(&opener);
template <typename Service>
class ScopedCurrent {
public:
    explicit ScopedCurrent(Service* standIn) : before_(Service::setCurrent(standIn)) {}
    ~ScopedCurrent() { Service::setCurrent(before_); }
    ScopedCurrent(const ScopedCurrent&) = delete;
    ScopedCurrent& operator=(const ScopedCurrent&) = delete;

private:
    Service* before_;
};
