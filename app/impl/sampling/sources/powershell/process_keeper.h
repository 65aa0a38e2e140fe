#pragma once

#include <cstddef>
#include <memory>
#include <vector>

class QProcess;

namespace pellora {

// Holds processes whose child outlived its read until the event loop sees each child reaped, so no
// process object is destroyed (and no destructor waits) while its child runs. Holds at most
// capacity of them; a read is not to start a child while the keeper is full.
class ProcessKeeper final
{
public:
    static constexpr std::size_t kDefaultCapacity = 4;

    explicit ProcessKeeper(std::size_t capacity = kDefaultCapacity);
    // The objects of children still running are not destroyed with it: each goes once its child
    // has been reaped.
    ~ProcessKeeper();
    ProcessKeeper(const ProcessKeeper&) = delete;
    ProcessKeeper& operator=(const ProcessKeeper&) = delete;

    // True while capacity children are kept.
    bool full() const;
    // How many children are kept now.
    std::size_t size() const;

    // Takes a process whose child may still run (and whose signals nothing else listens to any
    // more); it is deleted from the event loop once its child has been reaped.
    void keep(std::unique_ptr<QProcess> process);

private:
    void release(QProcess* process);

    std::size_t capacity_;
    std::vector<QProcess*> kept_;
};

} // namespace pellora
