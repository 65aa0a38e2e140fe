#include "app/impl/sampling/sources/powershell/process_keeper.h"

#include <QProcess>

#include <vector>

namespace pellora {

ProcessKeeper::ProcessKeeper(std::size_t capacity) : capacity_(capacity) {}

ProcessKeeper::~ProcessKeeper()
{
    // Destroying a running QProcess would kill and wait for its child on the UI thread. The objects
    // still kept outlive the keeper instead, each going once the event loop sees its child reaped.
    for (QProcess* process : kept_) {
        QObject::disconnect(process, nullptr, nullptr, nullptr);
        QObject::connect(process, &QProcess::stateChanged, process, [process](QProcess::ProcessState state) {
            if (state == QProcess::NotRunning)
                process->deleteLater();
        });
    }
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
