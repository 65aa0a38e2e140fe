#include "app/sampling/sources/process_keeper.h"

#include <QProcess>

#include <vector>

namespace pellora {

ProcessKeeper::ProcessKeeper(std::size_t capacity) : capacity_(capacity) {}

ProcessKeeper::~ProcessKeeper()
{
    // Destroying a running QProcess would kill and wait for its child on the UI thread. This runs
    // only as the program winds down, so the few objects left are let go instead; the system
    // reaps an orphaned child.
    for (QProcess* process : kept_)
        QObject::disconnect(process, nullptr, nullptr, nullptr);
}

bool ProcessKeeper::full() const
{
    return kept_.size() >= capacity_;
}

std::size_t ProcessKeeper::size() const
{
    return kept_.size();
}

void ProcessKeeper::keep(std::unique_ptr<QProcess> process)
{
    QProcess* const kept = process.release();
    kept_.push_back(kept);
    // Whatever the child still writes is read and dropped, never piled up.
    kept->closeReadChannel(QProcess::StandardOutput);
    kept->closeReadChannel(QProcess::StandardError);
    // QProcess reaps its child before it reports NotRunning; the object goes from the event loop,
    // outside its own signal emission.
    QObject::connect(kept, &QProcess::stateChanged, kept, [this, kept](QProcess::ProcessState state) {
        if (state == QProcess::NotRunning)
            release(kept);
    });
    if (kept->state() == QProcess::NotRunning)
        release(kept);
}

void ProcessKeeper::release(QProcess* process)
{
    std::erase(kept_, process);
    QObject::disconnect(process, nullptr, nullptr, nullptr);
    process->deleteLater();
}

} // namespace pellora
